#include "cli/messages.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace hartdd {

namespace {

struct Translation {
  const char* de;
  const char* fr;
};

// English → German, French. Keep the %s in the same order as in English.
const std::map<std::string, Translation>& Catalogue() {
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
  };
  return table;
}

std::string& Current() {
  static std::string language = "en";
  return language;
}

std::string Fill(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
      if (next < args.size()) out += args[next++];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

const std::vector<std::string>& Languages() {
  static const std::vector<std::string> all{"en", "de", "fr", "kt"};
  return all;
}

std::string LanguageFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    const std::string locale = value;
    const std::string code = locale.substr(0, 2);
    if (locale.size() > 2 && std::isalpha(static_cast<unsigned char>(locale[2]))) return "en";
    if (code == "de" || code == "fr") return code;
    if (code == "ja") return "kt";
    return "en";
  }
  return "en";
}

void SetLanguage(const std::string& language) { Current() = language; }
const std::string& Language() { return Current(); }

std::string Say(const std::string& english, const std::vector<std::string>& args) {
  return Say(Current(), english, args);
}

std::string Say(const std::string& language, const std::string& english,
                const std::vector<std::string>& args) {
  if (language == "de" || language == "fr") {
    const auto& table = Catalogue();
    if (auto it = table.find(english); it != table.end()) {
      return Fill(language == "de" ? it->second.de : it->second.fr, args);
    }
  }
  return Fill(english, args);
}

}  // namespace hartdd
