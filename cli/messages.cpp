/*
 * Translates the tool's user-facing messages into German or French from a fixed catalogue keyed by
 * the exact English template, and leaves every other language, and any English text missing from
 * the catalogue, in English. One process-wide current language decides which catalogue column is
 * used. SetLanguage writes it, and Language and the Say overloads that take no language read it.
 * Messages the engine builds as engine::Wording values, and exceptions that carry one, go through
 * engine::Say with a callback back into the same catalogue lookup, so engine wording and CLI
 * wording share one table. Arguments are handed to engine::Fill after the template is chosen, and
 * this code never looks them up in the catalogue.
 */
#include "cli/messages.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace hartdd {

namespace {

// One catalogue row holds the German and French templates for one English key. The members point
// at string literals in the static table, so they stay valid for the whole program.
struct Translation {
  const char* de;
  const char* fr;
};

// English → German, French. Keep the %s in the same order as in English.
const std::map<std::string, Translation>& Catalogue() {
  // Built once on first call, as a function-local static, and shared by every later lookup. A key
  // must match the English passed to Say character for character, including punctuation, trailing
  // spaces and the → arrow. A key differing in one character silently falls back to English.
  // Several rows translate pure punctuation spacing: in French, "%s: %s" becomes "%s : %s", with
  // the space French puts before a colon. If the initializer list held a key twice, std::map would
  // keep the first and ignore the second without error.
  static const std::map<std::string, Translation> table = {
      {"or", {"oder", "ou"}},
      {"did you mean %s?", {"meinten Sie %s?", "vouliez-vous dire %s ?"}},
      {"OPTIONS", {"OPTIONEN", "OPTIONS"}},
      {"usage: %s", {"Aufruf: %s", "usage : %s"}},
      {"a command is missing: %s", {"es fehlt ein Befehl: %s", "il manque une commande : %s"}},
      {"%s is missing", {"%s fehlt", "%s manque"}},
      {"unknown option %s", {"unbekannte Option %s", "option inconnue %s"}},
      {"unexpected argument %s", {"unerwartetes Argument %s", "argument inattendu %s"}},
      {"%s takes %s, not %s", {"%s nimmt %s, nicht %s", "%s prend %s, pas %s"}},
      {"%s takes a number from %s to %s, not %s",
       {"%s nimmt eine Zahl von %s bis %s, nicht %s", "%s prend un nombre de %s à %s, pas %s"}},
      {"%s takes a number, not %s", {"%s nimmt eine Zahl, nicht %s", "%s prend un nombre, pas %s"}},
      {"%s needs a value", {"%s braucht einen Wert", "%s demande une valeur"}},
      {"unknown command: %s", {"unbekannter Befehl: %s", "commande inconnue : %s"}},
      {"hartdd help lists the commands",
       {"hartdd help listet die Befehle auf", "hartdd help liste les commandes"}},
      {"hartdd --help shows more", {"mehr mit hartdd --help", "plus avec hartdd --help"}},
      {"hartdd help %s shows more", {"mehr mit hartdd help %s", "plus avec hartdd help %s"}},
      {"%s has no command %s", {"%s hat keinen Befehl %s", "%s n'a pas de commande %s"}},
      {"%s does not take %s", {"%s nimmt kein %s", "%s ne prend pas %s"}},
      {"no item is named %s", {"kein Element heißt %s", "aucun élément ne s'appelle %s"}},
      {"no variable is named %s", {"keine Variable heißt %s", "aucune variable ne s'appelle %s"}},
      {"no method is named %s", {"keine Methode heißt %s", "aucune méthode ne s'appelle %s"}},
      {"no menu is named %s", {"kein Menü heißt %s", "aucun menu ne s'appelle %s"}},
      {"no %s is named %s", {"kein %s heißt %s", "aucun %s ne s'appelle %s"}},
      {"describe: name an item, or give --all",
       {"describe: nennen Sie ein Element oder geben Sie --all an",
        "describe : nommez un élément ou donnez --all"}},
      {"the data set is write protected; release it with its key code: hartdd set %s "
       "%s=<key code>",
       {"der Datensatz ist schreibgeschützt; geben Sie ihn mit seinem Freigabecode frei: "
        "hartdd set %s %s=<Freigabecode>",
        "le jeu de données est protégé en écriture ; libérez-le avec son code de "
        "déverrouillage : hartdd set %s %s=<code>"}},
      {"the transmitter is write protected; release it with its key code: hartdd set %s "
       "--device %s %s=<key code>",
       {"der Transmitter ist schreibgeschützt; geben Sie ihn mit seinem Freigabecode frei: "
        "hartdd set %s --device %s %s=<Freigabecode>",
        "le transmetteur est protégé en écriture ; libérez-le avec son code de "
        "déverrouillage : hartdd set %s --device %s %s=<code>"}},
      // Marks and values.
      {"(no value)", {"(kein Wert)", "(aucune valeur)"}},
      {"(method)", {"(Methode)", "(méthode)"}},
      {"(read-only)", {"(nur lesbar)", "(lecture seule)"}},
      {"(not valid)", {"(nicht gültig)", "(non valide)"}},
      {"(already open above)", {"(weiter oben schon offen)", "(déjà ouvert plus haut)"}},
      {"Values no menu shows", {"Werte, die kein Menü zeigt", "Valeurs qu'aucun menu n'affiche"}},
      // Summaries and progress.
      {"message: %s", {"Meldung: %s", "message : %s"}},
      {"no value changed", {"kein Wert geändert", "aucune valeur modifiée"}},
      {"only in %s: %s", {"nur in %s: %s", "seulement dans %s : %s"}},
      {"same: no difference in %s values compared",
       {"gleich: kein Unterschied in %s verglichenen Werten",
        "identiques : aucune différence dans %s valeurs comparées"}},
      {"%s of %s values differ (%s → %s)",
       {"%s von %s Werten unterscheiden sich (%s → %s)", "%s valeurs sur %s diffèrent (%s → %s)"}},
      {"%s: %s/%s variables", {"%s: %s/%s Variablen", "%s : %s/%s variables"}},
      {"%s done: %s variables", {"%s fertig: %s Variablen", "%s terminé : %s variables"}},
      {"%s stopped: %s variables", {"%s abgebrochen: %s Variablen", "%s arrêté : %s variables"}},
      {"(%s no command reads keep the data set's values)",
       {"(%s, die kein Kommando liest, behalten die Werte des Datensatzes)",
        "(%s qu'aucune commande ne lit gardent les valeurs du jeu de données)"}},
      {"(%s no command reads keep their default values)",
       {"(%s, die kein Kommando liest, behalten ihre Vorgabewerte)",
        "(%s qu'aucune commande ne lit gardent leurs valeurs par défaut)"}},
      {"(%s no command writes stay in the data set only)",
       {"(%s, die kein Kommando schreibt, bleiben nur im Datensatz)",
        "(%s qu'aucune commande n'écrit restent dans le jeu de données seulement)"}},
      {"%s commands, %s bytes sent, %s received, %s s",
       {"%s Kommandos, %s Bytes gesendet, %s empfangen, %s s",
        "%s commandes, %s octets envoyés, %s reçus, %s s"}},
      {"wrote %s", {"%s geschrieben", "%s écrit"}},
      {"ran %s offline", {"%s offline ausgeführt", "%s exécutée hors ligne"}},
      {"ran %s on %s", {"%s auf %s ausgeführt", "%s exécutée sur %s"}},
      // Transfers: the dry run, and what ended one early.
      {"transmitter: %s", {"Transmitter: %s", "transmetteur : %s"}},
      {"data set: belongs to %s", {"Datensatz: gehört zu %s", "jeu de données : appartient à %s"}},
      {"data set: records no transmitter (device id and tag are not compared)",
       {"Datensatz: verzeichnet keinen Transmitter (Geräte-ID und Instrumentenkennzeichen "
        "werden nicht verglichen)",
        "jeu de données : n'indique aucun transmetteur (l'ID appareil et la référence ne sont "
        "pas comparés)"}},
      {"manufacturer %s, device type %s, device revision %s, device id %s, tag %s",
       {"Hersteller %s, Gerätetyp %s, Geräterevision %s, Geräte-ID %s, Instrumentenkennzeichen %s",
        "fabricant %s, type d'appareil %s, révision d'appareil %s, ID appareil %s, référence %s"}},
      {"manufacturer", {"Hersteller", "fabricant"}},
      {"device type", {"Gerätetyp", "type d'appareil"}},
      {"the transmitter is of %s %s; this component describes %s %s only",
       {"der Transmitter hat %s %s; diese Komponente beschreibt nur %s %s",
        "le transmetteur a le %s %s ; ce composant ne décrit que le %s %s"}},
      {"the transmitter is of %s %s; the data set belongs to %s %s",
       {"der Transmitter hat %s %s; der Datensatz gehört zu %s %s",
        "le transmetteur a le %s %s ; le jeu de données appartient au %s %s"}},
      {"the transmitter is of device revision %s; this component describes device revision %s "
       "only",
       {"der Transmitter hat Geräterevision %s; diese Komponente beschreibt nur Geräterevision %s",
        "le transmetteur a la révision d'appareil %s ; ce composant ne décrit que la révision "
        "d'appareil %s"}},
      {"the transmitter is device id %s, tag %s; the data set belongs to device id %s, tag %s",
       {"der Transmitter hat Geräte-ID %s, Instrumentenkennzeichen %s; der Datensatz gehört zu "
        "Geräte-ID %s, Instrumentenkennzeichen %s",
        "le transmetteur a l'ID appareil %s, référence %s ; le jeu de données appartient à l'ID "
        "appareil %s, référence %s"}},
      {"a download would write %s variables (dry run: nothing was written):",
       {"hartdd download würde %s Variablen schreiben (Probelauf: nichts wurde geschrieben):",
        "hartdd download écrirait %s variables (essai à blanc : rien n'a été écrit) :"}},
      {"command %s %s:", {"Kommando %s %s:", "commande %s %s :"}},
      {"parameter %s: ", {"Parameter %s: ", "paramètre %s : "}},
      {"not written (no command of the device carries them):",
       {"nicht geschrieben (kein Kommando des Geräts überträgt sie):",
        "non écrites (aucune commande de l'appareil ne les transmet) :"}},
      {"(copying a configuration into a replacement transmitter is what --force is for)",
       {"(zum Kopieren einer Konfiguration in einen Ersatztransmitter dient --force)",
        "(--force sert à copier une configuration dans un transmetteur de remplacement)"}},
      {"download refused: %s; nothing was written",
       {"download abgelehnt: %s; nichts wurde geschrieben",
        "download refusé : %s ; rien n'a été écrit"}},
      {"download stopped: %s; nothing was written, %s is unchanged",
       {"download abgebrochen: %s; nichts wurde geschrieben, %s ist unverändert",
        "download arrêté : %s ; rien n'a été écrit, %s est inchangé"}},
      {"download stopped by %s before it wrote anything; %s is unchanged",
       {"download durch %s abgebrochen, bevor etwas geschrieben wurde; %s ist unverändert",
        "download arrêté par %s avant toute écriture ; %s est inchangé"}},
      {"%s stopped: %s; %s is unchanged",
       {"%s abgebrochen: %s; %s ist unverändert", "%s arrêté : %s ; %s est inchangé"}},
      {"stopped by %s after reading %s variables",
       {"durch %s abgebrochen, nachdem %s Variablen gelesen waren",
        "arrêté par %s après la lecture de %s variables"}},
      {"stopped by %s after writing %s variables",
       {"durch %s abgebrochen, nachdem %s Variablen geschrieben waren",
        "arrêté par %s après l'écriture de %s variables"}},
      {"not read: %s (%s)", {"nicht gelesen: %s (%s)", "non lues : %s (%s)"}},
      {"not written: %s (%s)", {"nicht geschrieben: %s (%s)", "non écrites : %s (%s)"}},
      {"nothing was written to the transmitter",
       {"in den Transmitter wurde nichts geschrieben", "rien n'a été écrit dans le transmetteur"}},
      {"the transmitter was put back as it was",
       {"der Transmitter wurde in den vorherigen Zustand zurückversetzt",
        "le transmetteur a été remis dans son état précédent"}},
      {"(process code %s)", {"(Prozesscode %s)", "(code de processus %s)"}},
      {"%s: stopping after the current exchange",
       {"%s: Abbruch nach dem laufenden Austausch", "%s : arrêt après l'échange en cours"}},
      {"already stopping: the closing steps run to their end first (a few seconds at most)",
       {"Abbruch läuft bereits: zuerst laufen die abschließenden Schritte zu Ende (höchstens "
        "einige Sekunden)",
        "arrêt déjà en cours : les étapes de clôture vont d'abord jusqu'au bout (quelques "
        "secondes au plus)"}},
      {"set stopped by %s: %s of %s values written",
       {"set durch %s abgebrochen: %s von %s Werten geschrieben",
        "set arrêté par %s : %s valeurs sur %s écrites"}},
      {"not written: %s", {"nicht geschrieben: %s", "non écrites : %s"}},
      {"reading back: %s", {"Zurücklesen: %s", "relecture : %s"}},
      // Methods run on the transmitter.
      {"%s resets the configuration of the transmitter at %s",
       {"%s setzt die Konfiguration des Transmitters an %s zurück",
        "%s réinitialise la configuration du transmetteur à %s"}},
      {"run: %s; confirm it with --yes; nothing was sent",
       {"run: %s; bestätigen Sie mit --yes; nichts wurde gesendet",
        "run : %s ; confirmez avec --yes ; rien n'a été envoyé"}},
      {"%s. Go ahead? [y/N] ", {"%s. Fortfahren? [j/N] ", "%s. Continuer ? [o/N] "}},
      {"run: %s not confirmed; nothing was sent",
       {"run: %s nicht bestätigt; nichts wurde gesendet",
        "run : %s non confirmée ; rien n'a été envoyé"}},
      {"run: %s needs a transmitter (--device); %s is unchanged",
       {"run: %s braucht einen Transmitter (--device); %s ist unverändert",
        "run : %s demande un transmetteur (--device) ; %s est inchangé"}},
      {"stopped by %s", {"abgebrochen durch %s", "arrêt par %s"}},
      {"%s stopped: %s", {"%s abgebrochen: %s", "%s interrompue : %s"}},
      {"commands sent:", {"gesendete Kommandos:", "commandes envoyées :"}},
      {"read back from the transmitter: %s",
       {"vom Transmitter zurückgelesen: %s", "relues depuis le transmetteur : %s"}},
      {"put back as they were: %s",
       {"in den vorherigen Zustand zurückversetzt: %s", "remises dans leur état précédent : %s"}},
      {"reading back failed (%s), so the data set may not hold what the transmitter holds",
       {"Zurücklesen fehlgeschlagen (%s), der Datensatz enthält daher möglicherweise nicht, was "
        "der Transmitter enthält",
        "la relecture a échoué (%s), le jeu de données peut donc différer du transmetteur"}},
      {"%s holds what the transmitter holds",
       {"%s enthält, was der Transmitter enthält", "%s contient ce que contient le transmetteur"}},
      // Refused values and edits, as the engine words them.
      {"%s: %s", {"%s: %s", "%s : %s"}},
      {"%s; %s", {"%s; %s", "%s ; %s"}},
      {"%s is read-only in this configuration",
       {"%s ist in dieser Konfiguration nur lesbar",
        "%s est en lecture seule dans cette configuration"}},
      {"%s is not valid in this configuration",
       {"%s ist in dieser Konfiguration nicht gültig",
        "%s n'est pas valide dans cette configuration"}},
      {"%s offers no value in this configuration",
       {"%s bietet in dieser Konfiguration keinen Wert an",
        "%s ne propose aucune valeur dans cette configuration"}},
      {"%s: %s is out of range (%s to %s)",
       {"%s: %s liegt außerhalb des Bereichs (%s bis %s)",
        "%s : %s est hors de la plage (%s à %s)"}},
      {"%s: %s is not one of its values (%s)",
       {"%s: %s ist keiner der möglichen Werte (%s)",
        "%s : %s ne fait pas partie des valeurs possibles (%s)"}},
      {"%s: %s fits several values: %s; give more of the text, or the code",
       {"%s: %s passt zu mehreren Werten: %s; geben Sie mehr vom Text oder den Code an",
        "%s : %s correspond à plusieurs valeurs : %s ; donnez davantage du texte, ou le "
        "code"}},
      {"%s: %s is not a number", {"%s: %s ist keine Zahl", "%s : %s n'est pas un nombre"}},
      {"%s: not a number is not a value to edit",
       {"%s: NaN (keine Zahl) lässt sich nicht eingeben",
        "%s : NaN (pas un nombre) ne peut pas être saisi"}},
      {"%s: %s sets bits outside its bit items (mask %s)",
       {"%s: %s setzt Bits außerhalb der definierten Bits (Maske %s)",
        "%s : %s active des bits hors des bits définis (masque %s)"}},
      {"%s: %s cannot be stored in packed ASCII (letters, digits, blank and %s only)",
       {"%s: %s lässt sich nicht in Packed ASCII speichern (nur Buchstaben, Ziffern, "
        "Leerzeichen und %s)",
        "%s : %s ne peut pas être stocké en Packed ASCII (lettres, chiffres, espace et %s "
        "seulement)"}},
      {"byte 0x%s", {"Byte 0x%s", "octet 0x%s"}},
      {"%s: no variable of this device is named %s",
       {"%s: keine Variable dieses Geräts heißt %s",
        "%s : aucune variable de cet appareil ne s'appelle %s"}},
      {"no variable of this device is named %s",
       {"keine Variable dieses Geräts heißt %s",
        "aucune variable de cet appareil ne s'appelle %s"}},
      {"the component gives no type for it",
       {"die Komponente gibt keinen Typ dafür an", "le composant ne lui donne pas de type"}},
      {"%s: no command of the device writes it",
       {"%s: kein Kommando des Geräts schreibt diesen Wert",
        "%s : aucune commande de l'appareil n'écrit cette valeur"}},
      {"%s: the device refused it: %s",
       {"%s: das Gerät hat den Wert abgelehnt: %s", "%s : l'appareil a refusé la valeur : %s"}},
      {"expects a number, not %s", {"erwartet eine Zahl, nicht %s", "attend un nombre, pas %s"}},
      {"expects a whole number, not %s",
       {"erwartet eine ganze Zahl, nicht %s", "attend un nombre entier, pas %s"}},
      {"expects a text, not %s", {"erwartet einen Text, nicht %s", "attend un texte, pas %s"}},
      {"expects a number or a text, not %s",
       {"erwartet eine Zahl oder einen Text, nicht %s", "attend un nombre ou un texte, pas %s"}},
      {"expects a date \"YYYY-MM-DD\", not %s",
       {"erwartet ein Datum \"JJJJ-MM-TT\", nicht %s", "attend une date \"AAAA-MM-JJ\", pas %s"}},
      {"%s is not a date \"YYYY-MM-DD\" between 1900-01-01 and 2155-12-31",
       {"%s ist kein Datum \"JJJJ-MM-TT\" zwischen 1900-01-01 und 2155-12-31",
        "%s n'est pas une date \"AAAA-MM-JJ\" entre 1900-01-01 et 2155-12-31"}},
      {"%s is longer than %s characters",
       {"%s ist länger als %s Zeichen", "%s dépasse %s caractères"}},
      {"%s does not fit a 32-bit floating-point value",
       {"%s passt nicht in einen 32-Bit-Gleitkommawert",
        "%s ne tient pas dans un nombre à virgule flottante de 32 bits"}},
      {"%s does not fit a signed %s-byte value (%s to %s)",
       {"%s passt nicht in einen vorzeichenbehafteten %s-Byte-Wert (%s bis %s)",
        "%s ne tient pas dans un entier signé de %s octet(s) (%s à %s)"}},
      {"%s does not fit an unsigned %s-byte value (%s to %s)",
       {"%s passt nicht in einen vorzeichenlosen %s-Byte-Wert (%s bis %s)",
        "%s ne tient pas dans un entier non signé de %s octet(s) (%s à %s)"}},
      {"%s does not fit a signed 32-bit value (%s to %s)",
       {"%s passt nicht in einen vorzeichenbehafteten 32-Bit-Wert (%s bis %s)",
        "%s ne tient pas dans un entier signé de 32 bits (%s à %s)"}},
      {"%s does not fit an unsigned 32-bit value (%s to %s)",
       {"%s passt nicht in einen vorzeichenlosen 32-Bit-Wert (%s bis %s)",
        "%s ne tient pas dans un entier non signé de 32 bits (%s à %s)"}},
      // What was given instead, after "not".
      {"a boolean", {"einen Wahrheitswert", "un booléen"}},
      {"a number", {"eine Zahl", "un nombre"}},
      {"a text", {"einen Text", "un texte"}},
      {"a list", {"eine Liste", "une liste"}},
      {"an object", {"ein Objekt", "un objet"}},
  };
  // The map lives until program exit, so callers may keep references into it.
  return table;
}

std::string& Current() {
  // Starts as "en", so messages stay English until SetLanguage is called. Being a function-local
  // static, it is initialized on first use, whichever file's code calls first.
  static std::string language = "en";
  return language;
}

}  // namespace

const std::vector<std::string>& Languages() {
  // Only "de" and "fr" have catalogue columns here. Say(language, ...) returns the filled English
  // template for "en", "kt" and any other code.
  static const std::vector<std::string> all{"en", "de", "fr", "kt"};
  return all;
}

// Reads the POSIX locale variables in their usual precedence: LC_ALL, then LC_MESSAGES, then LANG.
std::string LanguageFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // An unset or empty variable is skipped. The first one that is set and non-empty decides
    // alone, even when it yields English, so LC_ALL=C overrides LANG=de_DE.
    if (value == nullptr || *value == '\0') continue;
    const std::string locale = value;
    // substr clamps to the string's length, so a one-character value such as "C" gives the code
    // "C", which later falls through to English.
    const std::string code = locale.substr(0, 2);
    // A letter in third place marks a longer code, so the value is not read as German or French:
    // "deu" gives "en". In "de_DE.UTF-8" the third character is '_', so it goes on to give "de". A
    // bare "fr" has size 2, skips this test and gives "fr".
    if (locale.size() > 2 && std::isalpha(static_cast<unsigned char>(locale[2]))) return "en";
    if (code == "de" || code == "fr") return code;
    if (code == "ja") return "kt";
    // Everything else, such as "C", "C.UTF-8" or "en_US", gives English.
    return "en";
  }
  // Reached only when all three variables are unset or empty.
  return "en";
}

// The code is stored as given, not checked against Languages(). An unknown code simply yields
// English from Say.
void SetLanguage(const std::string& language) { Current() = language; }
// Returns a reference to the shared string, so it reflects later SetLanguage calls.
const std::string& Language() { return Current(); }

// Uses the shared current language. Lookup and fallback are those of the overload below.
std::string Say(const std::string& english, const std::vector<std::string>& args) {
  return Say(Current(), english, args);
}

std::string Say(const std::string& language, const std::string& english,
                const std::vector<std::string>& args) {
  // Only German and French consult the catalogue. Any other language goes straight to filling the
  // English template.
  if (language == "de" || language == "fr") {
    const auto& table = Catalogue();
    // The lookup uses the template with its %s markers, before any argument is filled. Say("de",
    // "unknown option %s", {"--x"}) finds the row "unknown option %s" and then fills "unbekannte
    // Option %s" with "--x".
    if (auto it = table.find(english); it != table.end()) {
      // Only "de" or "fr" reach this line, so anything that is not "de" takes the French column.
      // The const char* template becomes a std::string for engine::Fill.
      return engine::Fill(language == "de" ? it->second.de : it->second.fr, args);
    }
  }
  // This is the fallback for keys missing from the catalogue and for every language other than de
  // and fr. The arguments are the same, so an untranslated message still shows its values.
  return engine::Fill(english, args);
}

std::string Say(const engine::Wording& wording) {
  // Copies the current language into a local first, so engine::Say and every callback it makes
  // receive the same language value.
  const std::string language = Current();
  // engine::Say gets the language and a callback that looks English templates up in this
  // catalogue. The lambda captures the local copy by reference, so it is only usable while this
  // call runs.
  return engine::Say(wording, language,
                     [&language](const std::string& english, const std::vector<std::string>& args) {
                       return Say(language, english, args);
                     });
}

// Errors that implement engine::Worded and carry a wording are translated through Say(wording).
// All other errors, and Worded errors whose wording() is null, return what() unchanged, in
// whatever language that text was written.
std::string Said(const std::exception& error) {
  // A dynamic_cast on a pointer yields null instead of throwing when the error is not Worded,
  // which selects the what() fallback on the next line.
  const auto* worded = dynamic_cast<const engine::Worded*>(&error);
  if (worded == nullptr || worded->wording() == nullptr) return error.what();
  return Say(*worded->wording());
}

}  // namespace hartdd
