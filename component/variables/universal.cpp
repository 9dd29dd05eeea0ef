// HART universal and common-practice variables: the code tables other variables take their
// texts from, the reply status bytes, the identity and user texts of the device, the write
// protection, and the data items of command 231 and the variable-array commands.
#include "variables/code_tables.h"
#include "variables/code_tables_materials.h"
#include "variables/code_tables_units.h"
#include "variables/diagnostic_events.h"
#include "variables/shared_texts.h"
#include "variables/variable_row.h"

namespace ktr::vars {

namespace {

// ---------------------------------------------------------------- code tables

constexpr EnumRow kInterfaceVersionItems[] = {
    {.value = 252, .description = "unknown"},
    {.value = 0, .description = "PACTware IDL"},
    {.value = 1, .description = "FDT 1.2"},
};
// Unique device type codes; the CodeTable row built from it defaults to 254, which lands on the
// "Expansion" row, and code 253 takes the shared kSpecial text instead of a literal.
constexpr EnumRow kUniqueDeviceTypeItems[] = {
    {.value = 0, .description = "ASCII Term"},
    {.value = 253, .description = kSpecial},
    {.value = 254, .description = "Expansion"},
};
// Model codes for one product family. The keys are sparse (6, 7, 10, 11, 20, 21, 80, 81), so a
// lookup must match the value and not index the array. The table row defaults to 81, the last
// entry.
constexpr EnumRow kAnalyticalModelItems[] = {
    {.value = 6, .description = "2081 pH"},   {.value = 7, .description = "2081 Cond"},
    {.value = 10, .description = "2054 pH"},  {.value = 11, .description = "2054 Cond"},
    {.value = 20, .description = "3081pH"},   {.value = 21, .description = "3081C"},
    {.value = 80, .description = "54pH/ORP"}, {.value = 81, .description = "54eC"},
};
// Model code table of another family. Its CodeTable row defaults to 15, the last entry here, so
// the default always resolves to a listed text.
constexpr EnumRow kKayrayModelItems[] = {
    {.value = 8, .description = "4050"},
    {.value = 9, .description = "3680 Dens"},
    {.value = 15, .description = "3280 Steam qual"},
};
// Model codes of a further family. The row defaults to 30, which matches the last entry; 7 and 20
// also appear as keys in the analytical table, but each table is looked up by its own row name.
constexpr EnumRow kMicroMotionModelItems[] = {
    {.value = 7, .description = "9712 Mass flo"},
    {.value = 20, .description = "9720"},
    {.value = 21, .description = "9739 Mass flo"},
    {.value = 30, .description = "9701"},
};
// Transfer function codes. Each description is one string of language segments joined by "|", an
// untagged English text first, then segments tagged fr, de and kt. Long texts are split into
// adjacent literals that the compiler joins into one. Codes 250 to 253 take the four shared texts,
// and the row defaults to 253.
constexpr EnumRow kTransferFunctionItems[] = {
    {.value = 0, .description = "Linear|fr|Linéaire|de|Linear|kt|sennkei"},
    {.value = 1, .description = "Sq root|fr|Racine carrée|de|Radiziert|kt|heihoukonn"},
    {.value = 2,
     .description = "Sq root to 3rd powr|fr|Racine de la puiss. 3|de|Wurzel aus 3. Potenz"
                    "|kt|.b.3.e. zyou no heihoukonn"},
    {.value = 3,
     .description = "Sq root to 5th powr|fr|Racine de la puiss. 5|de|Wurzel aus 5. Potenz"
                    "|kt|.b.5.e. zyou no heihoukonn"},
    {.value = 4, .description = "Spcl curve|fr|Courbe spéciale|de|Sonderkurve|kt|supesyaru ka-bu"},
    {.value = 5, .description = "Square|fr|Carré|de|Quadratisch|kt|nizyou"},
    {.value = 230,
     .description = "discrete (switch)|fr|discret (commutateur)|de|diskret (Schalter)"
                    "|kt|risann (suiltuti)"},
    {.value = 231,
     .description = "Sq root+ spcl curve|fr|Racine + courbe spéc.|de|Radiziert + Sonderkurve"
                    "|kt|heihoukonn + supesyaru ka-bu"},
    {.value = 232,
     .description = "Sq R to 3rd P+SCurv|fr|Rac. puiss. 3 + courbe spéc.|de|Wurzel 3. Pot. + "
                    "Sonderkurve|kt|.b.3.e. zyou no heihoukonn + supesyaru ka-bu"},
    {.value = 233,
     .description = "Sq R to 5th P+SC|fr|Rac. puiss. 5 + courbe spéc.|de|Wurzel 5. Pot. + "
                    "Sonderkurve|kt|.b.5.e. zyou no heihoukonn + supesyaru ka-bu"},
    {.value = 250, .description = kNotUsed},
    {.value = 251, .description = kNone},
    {.value = 252, .description = kUnknown},
    {.value = 253, .description = kSpecial},
};
// Alarm selection codes: two plain choices, 239 for holding the output, and the shared texts at
// 250 to 253. The row's default of 253 resolves to kSpecial.
constexpr EnumRow kAlarmSelectionItems[] = {
    {.value = 0, .description = "Hi"},
    {.value = 1, .description = "Lo"},
    {.value = 239, .description = "Hold last out valu"},
    {.value = 250, .description = kNotUsed},
    {.value = 251, .description = kNone},
    {.value = 252, .description = kUnknown},
    {.value = 253, .description = kSpecial},
};
// Write protection codes, the only table here whose main choices also carry a per-item help text.
// The write_protect variable further down takes its items from kWriteProtectItems, so this table
// feeds only the write_protect_code row.
constexpr EnumRow kWriteProtectCodeItems[] = {
    {.value = 0, .description = "No|fr|Non|de|Nein|kt|iie", .help = "Not Write Protected"},
    {.value = 1, .description = "Yes|fr|Oui|de|Ja|kt|hai", .help = "Write Protected"},
    {.value = 250, .description = kNotUsed},
    {.value = 251, .description = kNone},
    {.value = 252, .description = kUnknown},
    {.value = 253, .description = kSpecial},
};
// Single company code 17. The CodeTable row defaults to 17, and kManufacturerItems below copies
// this exact row by the table name "company_identification_code".
constexpr EnumRow kCompanyItems[] = {{.value = 17, .description = "Brixmoor|kt|.b.Brixmoor.e."}};
// Burst mode codes, Off at 0 and On at 1, in four language segments, plus the shared texts at 250
// to 253. The row defaults to 253.
constexpr EnumRow kBurstModeItems[] = {
    {.value = 0, .description = "Off|fr|Arrêt|de|Aus|kt|ofu"},
    {.value = 1, .description = "On|fr|Marche|de|Ein|kt|onn"},
    {.value = 250, .description = kNotUsed},
    {.value = 251, .description = kNone},
    {.value = 252, .description = kUnknown},
    {.value = 253, .description = kSpecial},
};
// Physical signalling codes. The table row defaults to 6 ("Spcl"). The device variable
// physical_signaling_code copies only codes 0, 1 and 2 from here, so codes 3 and 6 never appear in
// its choice list.
constexpr EnumRow kPhysicalSignalingItems[] = {
    {.value = 0, .description = "Bell 202 current"},
    {.value = 1, .description = "Bell 202 voltage"},
    {.value = 2, .description = "RS-485"},
    {.value = 3, .description = "RS-232"},
    {.value = 6, .description = "Spcl"},
};
// Flag assignment values are the powers of two 1, 2 and 4. That lets kDeviceFlagBits reuse them as
// bit masks of the one-byte device_flags variable, copying the texts by the same numbers.
constexpr EnumRow kFlagAssignmentItems[] = {
    {.value = 1, .description = "Multisnsr dev", .help = "Multi Sensor Field Device"},
    {.value = 2, .description = "Command #39, EEPROM cntrl, required"},
    {.value = 4, .description = "Protocol bridge dev"},
};
// Operating mode codes: only "Normal" at 0 plus the shared texts. The row defaults to 253, so an
// untouched value shows kSpecial rather than Normal.
constexpr EnumRow kOperatingModeItems[] = {
    {.value = 0, .description = "Normal|fr|Normal|de|Normal|kt|no-maru"},
    {.value = 250, .description = kNotUsed},
    {.value = 251, .description = kNone},
    {.value = 252, .description = kUnknown},
    {.value = 253, .description = kSpecial},
};
// Analog output numbers 1 to 4, each with a help text spelling out the short label. The row
// defaults to 4, the AO4 entry.
constexpr EnumRow kAnalogOutputItems[] = {
    {.value = 1, .description = "AO1", .help = "Analog Output 1"},
    {.value = 2, .description = "AO2", .help = "Analog Output 2"},
    {.value = 3, .description = "AO3", .help = "Analog Output 3"},
    {.value = 4, .description = "AO4", .help = "Analog Output 4"},
};

// A code table: enumerated, one byte, class LOCAL, no label, help, validity or handling.
constexpr VariableRow CodeTable(std::string_view name, std::int32_t defaultValue,
                                std::span<const EnumRow> items) {
  // Designated initializers must follow the declaration order of VariableRow's fields. Every field
  // not named here, such as label, help and write, is value-initialized or takes its default
  // member initializer. Example: CodeTable("burst_mode_control_code", 253, kBurstModeItems) yields
  // a one-byte enumerated LOCAL row whose default shows kSpecial.
  return {
      .name = name,
      .valid = Validity::Untouched,
      .classes = kLocal,
      .type = {
          .code = TypeCode::Enumerated, .size = 1, .defaultValue = defaultValue, .items = items}};
}

// ---------------------------------------------------------------- reply status bytes

constexpr EnumRow kResponseCodeItems[] = {
    {.value = 0, .description = "Success|fr|Succès|de|Erfolg|kt|seikou"}};

// Shared by all five communication error bits below, so each of them is filed under the same two
// status classes.
constexpr std::int32_t kCommErrorClasses[] = {0, 9};  // HARDWARE, CORRECTABLE
// Bits of the communication status byte, each mask a single bit (2, 8, 16, 32, 64). When the reply
// byte has several bits set, several rows apply at once. The longitudinal and vertical parity rows
// carry only English, fr and de segments.
constexpr BitRow kCommStatusBits[] = {
    {.mask = 2,
     .description = "Buffer overflow|fr|Débordement tampon|de|Pufferüberlauf|kt|baltufwa- "
                    "o-ba-huro-",
     .statusClasses = kCommErrorClasses},
    {.mask = 8,
     .description = "Longitudinal parity error|fr|Erreur de parité longitudinale|de|"
                    "Longitudinaler Paritätsfehler",
     .statusClasses = kCommErrorClasses},
    {.mask = 16,
     .description = "Framing error|fr|Erreur de trame|de|Rahmenfehler|kt|fure-mu era-",
     .statusClasses = kCommErrorClasses},
    {.mask = 32,
     .description = "Overrun error|fr|Erreur de dépassement|de|Überlauffehler|kt|o-ba-rann era-",
     .statusClasses = kCommErrorClasses},
    {.mask = 64,
     .description = "Vertical parity error|fr|Erreur de parité verticale|de|Vertikaler "
                    "Paritätsfehler",
     .statusClasses = kCommErrorClasses},
};

// Attached to device status masks 1 and 2: output entry of kind 0 with class0 clear and class1
// set.
constexpr OutputStatusRow kVariableOutOfLimits[] = {{.kind = 0, .class0 = false, .class1 = true}};
// Used for device status mask 4. It has the same kind as kAnalogFixed but the opposite class
// flags, class1 set and class0 clear, which keeps the two conditions apart.
constexpr OutputStatusRow kAnalogSaturated[] = {{.kind = 2, .class0 = false, .class1 = true}};
// Used for device status mask 8: kind 2 with class0 set and class1 clear, the mirror image of
// kAnalogSaturated.
constexpr OutputStatusRow kAnalogFixed[] = {{.kind = 2, .class0 = true, .class1 = false}};
// Shared by device status masks 16 and 128, so both bits land in the same single status class.
constexpr std::int32_t kMoreClass[] = {13};          // MORE
// Used only by device status mask 32.
constexpr std::int32_t kMiscClass[] = {5};           // MISC
// Used only by device status mask 64, which thereby belongs to both listed classes at once.
constexpr std::int32_t kChangedClasses[] = {5, 15};  // MISC, IGNORE_IN_TEMPORARY_MASTER

// Device status byte with one row per bit, masks 1 through 128, so every bit of the byte has a
// text. The four low bits attach output status entries. The four high bits attach status classes
// instead.
constexpr BitRow kDeviceStatusBits[] = {
    {.mask = 1,
     .description =
         "Process applied to the primary variable is outside the operating limits of the field "
         "device|fr|Le procédé appliqué à la variable primaire est hors des limites de "
         "fonctionnement de l'appareil de terrain|de|Der an der Primärvariablen anliegende "
         "Prozess liegt außerhalb der Betriebsgrenzen des Feldgeräts|kt|puraimari hennsuu ni "
         "kakaru purosesu ga fi-rudo debaisu no dousa gennkai wo koete imasu",
     .outputs = kVariableOutOfLimits},
    {.mask = 2,
     .description =
         "Process applied to the non-primary variable is outside the operating limits of the "
         "field device|fr|Le procédé appliqué à la variable non primaire est hors des limites de "
         "fonctionnement de l'appareil de terrain|de|Der an einer Nicht-Primärvariablen "
         "anliegende Prozess liegt außerhalb der Betriebsgrenzen des Feldgeräts|kt|puraimari "
         "igai no hennsuu ni kakaru purosesu ga fi-rudo debaisu no dousa gennkai wo koete imasu",
     .outputs = kVariableOutOfLimits},
    {.mask = 4,
     .description =
         "Analog output 1 and its digital representation are outside the operating range "
         "limits, and not responding to input|fr|La sortie analogique 1 et sa représentation "
         "numérique sont hors des limites de la plage de fonctionnement et ne répondent pas à "
         "l'entrée|de|Analogausgang 1 und seine digitale Darstellung liegen außerhalb der "
         "Grenzen des Betriebsbereichs und reagieren nicht auf den Eingang|kt|anarogu "
         "syuturyoku 1 to sono dezitaru hyougenn ga dousa hanni no gennkai wo koete ori, "
         "nyuuryoku ni outou site imasenn",
     .outputs = kAnalogSaturated},
    {.mask = 8,
     .description =
         "Analog output 1 and its digital representation are in fixed mode, and not responsive "
         "to input changes|fr|La sortie analogique 1 et sa représentation numérique sont en mode "
         "fixe et ne réagissent pas aux variations de l'entrée|de|Analogausgang 1 und seine "
         "digitale Darstellung sind im Festwertmodus und reagieren nicht auf Änderungen des "
         "Eingangs|kt|anarogu syuturyoku 1 to sono dezitaru hyougenn ga kotei mo-do- de ari, "
         "nyuuryoku no hennka ni outou site imasenn",
     .outputs = kAnalogFixed},
    {.mask = 16,
     .description = "Field device has more status available|fr|D'autres états sont disponibles "
                    "dans l'appareil de terrain|de|Im Feldgerät sind weitere Statusinformationen "
                    "verfügbar|kt|fi-rudo debaisu ni sarani sute-tasu ga arimasu",
     .statusClasses = kMoreClass},
    {.mask = 32,
     .description =
         "A reset or self test of the field device has occurred, or power has been removed and "
         "reapplied|fr|Une réinitialisation ou un autotest de l'appareil de terrain a eu lieu, "
         "ou l'alimentation a été coupée puis rétablie|de|Im Feldgerät ist ein Reset oder "
         "Selbsttest erfolgt, oder die Versorgung wurde unterbrochen und wieder angelegt|kt|"
         "fi-rudo debaisu no risetto mataha zikosinndann ga okonawareta ka, denngenn ga kirare "
         "sai tounyuu saremasita",
     .statusClasses = kMiscClass},
    {.mask = 64,
     .description = "A modification has been made to the configuration of the field "
                    "device|fr|La configuration de l'appareil de terrain a été modifiée|de|Die "
                    "Konfiguration des Feldgeräts wurde geändert",
     .statusClasses = kChangedClasses},
    {.mask = 128,
     .description = "Field device has malfunctioned due to a hardware error or failure|fr|"
                    "L'appareil de terrain présente un dysfonctionnement dû à une erreur ou une "
                    "défaillance matérielle|de|Das Feldgerät arbeitet wegen eines "
                    "Hardwarefehlers oder -ausfalls fehlerhaft|kt|ha-dowea era- mataha kosyou ni "
                    "yori fi-rudo debaisu ga tadasiku dousa site imasenn",
     .statusClasses = kMoreClass},
};

// Help for response_code, whose only enumerated item is 0 ("Success"). Like each help text here,
// it begins with a "Name- " prefix, and it carries English, fr and de segments only.
constexpr std::string_view kResponseCodeHelp =
    "Command Specific Response Code- Data that is returned in the Field Device response, that "
    "indicates the relative success of the Command sent in the Host request. This information "
    "may relate to the Data of the Host request or to the command itself."
    "|fr|Code de réponse spécifique à la commande- Donnée renvoyée dans la réponse de "
    "l'appareil de terrain, qui indique dans quelle mesure la commande envoyée dans la requête "
    "de l'hôte a réussi. Cette information peut concerner les données de la requête de l'hôte "
    "ou la commande elle-même."
    "|de|Kommandospezifischer Antwortcode- Daten, die in der Antwort des Feldgeräts "
    "zurückgegeben werden und angeben, wie erfolgreich das in der Anfrage des Hosts gesendete "
    "Kommando war. Diese Information kann sich auf die Daten der Anfrage des Hosts oder auf das "
    "Kommando selbst beziehen.";

// Help for comm_status, in all four language segments. It says a flagged communication error means
// the request was rejected without effect.
constexpr std::string_view kCommStatusHelp =
    "Communications Error Summary- The Field Device has detected the following error condition "
    "while attempting to receive the Host request. Therefore the Command was not accepted, and "
    "the Host request caused no change to occur in the Field Device."
    "|fr|Résumé des erreurs de communication- L'appareil de terrain a détecté la condition "
    "d'erreur suivante en essayant de recevoir la requête de l'hôte. La commande n'a donc pas "
    "été acceptée et la requête de l'hôte n'a provoqué aucune modification dans l'appareil de "
    "terrain."
    "|de|Zusammenfassung der Kommunikationsfehler- Das Feldgerät hat beim Empfang der Anfrage "
    "des Hosts den folgenden Fehlerzustand erkannt. Das Kommando wurde daher nicht angenommen, "
    "und die Anfrage des Hosts hat im Feldgerät keine Änderung bewirkt."
    "|kt|tuusinn era- no gaiyou- fi-rudo debaisu wa hosuto no youkyuu wo zyusinn suru sai ni "
    "tugi no era- wo kennsyutu simasita. sitagatte komanndo wa ukeirerarezu, hosuto no youkyuu "
    "ni yoru fi-rudo debaisu no hennkou wa arimasenn.";

// Help for device_status, in all four language segments. The slashes separate the kinds of
// condition that the eight bits of kDeviceStatusBits report.
constexpr std::string_view kDeviceStatusHelp =
    "Field Device Status- Data indicating that the Field Device has detected condition(s) in "
    "the Field Device relating to: its hardware / the validity of a variable / its operating "
    "status / an internal process."
    "|fr|État de l'appareil de terrain- Données indiquant que l'appareil de terrain a détecté "
    "en son sein une ou plusieurs conditions concernant : son matériel / la validité d'une "
    "variable / son état de fonctionnement / un processus interne."
    "|de|Feldgerätestatus- Daten, die anzeigen, dass das Feldgerät in sich einen oder mehrere "
    "Zustände erkannt hat, die betreffen: seine Hardware / die Gültigkeit einer Variablen / "
    "seinen Betriebszustand / einen internen Vorgang."
    "|kt|fi-rudo debaisu sute-tasu- fi-rudo debaisu ga tugi ni kannsuru zyoutai wo kennsyutu "
    "sita koto wo simesu de-ta: ha-dowea / hennsuu no yuukousei / dousa zyoutai / naibu "
    "purosesu.";

// ---------------------------------------------------------------- identification and user texts

constexpr std::string_view kManufacturerHelp =
    "Manufacturer Identification Code- References a specific manufacturer, which is usually a "
    "company name, that is responsible for the manufacture of this Field Device."
    "|fr|Code d'identification du fabricant- Désigne un fabricant précis, généralement un nom "
    "de société, responsable de la fabrication de cet appareil de terrain."
    "|de|Herstelleridentifikationscode- Verweist auf einen bestimmten Hersteller, meist einen "
    "Firmennamen, der für die Herstellung dieses Feldgeräts verantwortlich ist."
    "|kt|seizou moto sikibetu ko-do- kono fi-rudo debaisu no seizou ni sekininn wo motu "
    "tokutei no seizou moto (tuuzyou wa kaisya mei) wo simesimasu.";

// Help for device_type, whose only item is 202 with a default of 202, so the model is fixed for
// this device description.
constexpr std::string_view kModelHelp =
    "Model- References the type of Field Device, usually an advertised model number, that is "
    "unique to a single manufacturer."
    "|fr|Modèle- Désigne le type d'appareil de terrain, généralement un numéro de modèle "
    "commercial, propre à un seul fabricant."
    "|de|Modell- Verweist auf den Typ des Feldgeräts, meist eine veröffentlichte "
    "Modellnummer, die bei einem Hersteller eindeutig ist."
    "|kt|moderu- fi-rudo debaisu no taipu wo simesimasu. tuuzyou wa kouhyou sareta katasiki "
    "banngou de, hitotu no seizou moto no naka de yuiitu desu.";

// Help for request_preambles, which is read-only, one byte and bounded by Unsigned(1, 2, 20) to
// the range 2 to 20.
constexpr std::string_view kRequestPreamblesHelp =
    "Number of Request Preambles- Number of Preambles required from the Host request by the "
    "Field Device."
    "|fr|Nombre de préambules de requête- Nombre de préambules que l'appareil de terrain exige "
    "dans la requête de l'hôte."
    "|de|Anzahl der Anfrage-Präambeln- Anzahl der Präambeln, die das Feldgerät in der Anfrage "
    "des Hosts benötigt."
    "|kt|youkyuu puriannburu suu- fi-rudo debaisu ga hosuto no youkyuu ni hituyou to suru "
    "puriannburu no kazu.";

// Help for universal_revision: one byte, read-only, with only an upper bound of 253 set and the
// lower bound left default.
constexpr std::string_view kUniversalRevisionHelp =
    "Universal Revision- Revision of the Universal Device Description, that the Field Device "
    "conforms to."
    "|fr|Révision universelle- Révision de la description d'appareil universelle à laquelle "
    "l'appareil de terrain est conforme."
    "|de|Universal-Revision- Revision der universellen Gerätebeschreibung, der das Feldgerät "
    "entspricht."
    "|kt|yuniba-saru kaitei- fi-rudo debaisu ga zyunkyo suru yuniba-saru debaisu "
    "dhisukuripusyonn no kaitei.";

// Help for transmitter_revision. The label that goes with it, "Dev. rev.", is a single untagged
// string, unlike the four-segment labels of its neighbours.
constexpr std::string_view kTransmitterRevisionHelp =
    "Field Device Revision- Revision of the Field Device Specific Device Description, that the "
    "Field Device conforms to."
    "|fr|Révision de l'appareil de terrain- Révision de la description spécifique de l'appareil "
    "de terrain à laquelle l'appareil de terrain est conforme."
    "|de|Feldgeräterevision- Revision der gerätespezifischen Gerätebeschreibung, der das "
    "Feldgerät entspricht."
    "|kt|fi-rudo debaisu kaitei- fi-rudo debaisu ga zyunkyo suru debaisu koyuu no debaisu "
    "dhisukuripusyonn no kaitei.";

// Help for software_revision. Unlike the universal and device revisions it is filed under kDevice
// rather than kHart, with the same upper bound of 253.
constexpr std::string_view kSoftwareRevisionHelp =
    "Field Device Software Revision- This revision corresponds to the software or firmware, "
    "that is embedded in the Field Device."
    "|fr|Révision du logiciel de l'appareil de terrain- Cette révision correspond au logiciel "
    "ou micrologiciel intégré dans l'appareil de terrain."
    "|de|Softwarerevision des Feldgeräts- Diese Revision entspricht der Software oder Firmware, "
    "die im Feldgerät eingebettet ist."
    "|kt|fi-rudo debaisu sofutouea kaitei- fi-rudo debaisu ni kumikomareta sofutouea mataha "
    "fa-muuea no kaitei desu.";

// Help for hardware_revision, whose type Unsigned(1) passes no bounds, so both min and max stay
// default-constructed Numbers.
constexpr std::string_view kHardwareRevisionHelp =
    "Hardware Revision- Revision that corresponds to the electronics hardware of the Field "
    "Device."
    "|fr|Révision du matériel- Révision correspondant au matériel électronique de l'appareil de "
    "terrain."
    "|de|Hardwarerevision- Revision, die der Elektronik-Hardware des Feldgeräts entspricht."
    "|kt|ha-dowea kaitei- fi-rudo debaisu no dennsi ha-dowea no kaitei.";

// Help for physical_signaling_code. That variable defaults to 2 and offers just the three codes
// copied into kSignalingCodeItems.
constexpr std::string_view kPhysicalSignalingHelp =
    "Physical Signaling Code- The Physical Signaling Code describes the type of Physical Layer "
    "that has been implemented in the hardware that is responsible for the HART Communication "
    "port."
    "|fr|Code de signalisation physique- Le code de signalisation physique décrit le type de "
    "couche physique mis en œuvre dans le matériel responsable du port de communication HART."
    "|de|Code der physikalischen Signalisierung- Dieser Code beschreibt die Art der "
    "physikalischen Schicht, die in der für den HART-Kommunikationsanschluss zuständigen "
    "Hardware umgesetzt ist."
    "|kt|buturi sinngou ko-do- .b.HART.e. tuusinn po-to wo tanntou suru ha-dowea ni zissou "
    "sareta buturi sou no syurui wo simesimasu.";

// Help for device_flags, carrying English, fr and de segments only. The bit texts of that variable
// come from flag_assignment through kDeviceFlagBits.
constexpr std::string_view kDeviceFlagsHelp =
    "Field Device Flags- Describes special features of the Field Device that affect the Data "
    "Link Layer."
    "|fr|Drapeaux de l'appareil de terrain- Décrivent les particularités de l'appareil de "
    "terrain qui concernent la couche liaison de données."
    "|de|Feldgeräteflags- Beschreiben besondere Eigenschaften des Feldgeräts, die die "
    "Sicherungsschicht betreffen.";

// Help for device_id, a three-byte unsigned value. Its row is ReadOnly, matching the help's
// statement that the user cannot change it.
constexpr std::string_view kDeviceIdHelp =
    "Field Device Identification- Uniquely identifies the Field Device when combined with the "
    "Manufacturer Identification and Device Type. Therefore, this variable cannot be modified "
    "by the Host user."
    "|fr|Identification de l'appareil de terrain- Identifie de manière unique l'appareil de "
    "terrain, combinée à l'identification du fabricant et au type d'appareil. C'est pourquoi "
    "l'utilisateur de l'hôte ne peut pas modifier cette variable."
    "|de|Feldgeräte-Identifikation- Identifiziert das Feldgerät zusammen mit der "
    "Herstelleridentifikation und dem Gerätetyp eindeutig. Daher kann der Benutzer des Hosts "
    "diese Variable nicht ändern."
    "|kt|fi-rudo debaisu sikibetu- seizou moto sikibetu to debaisu taipu to kumiawasete "
    "fi-rudo debaisu wo yuiitu ni sikibetu simasu. sitagatte kono hennsuu wa hosuto no yu-za- "
    "ga hennkou dekimasenn.";

// Help for polling_address, a read-only one-byte value with only an upper bound of 15.
constexpr std::string_view kPollingAddressHelp =
    "Polling Address- Address used by the Host to identify a Field Device, and changeable by "
    "the User to control: the Multidrop Mode for Analog Output 1), and the Analog Output Fixed "
    "Mode of Analog Output 1)."
    "|fr|Adresse d'interrogation- Adresse utilisée par l'hôte pour identifier un appareil de "
    "terrain, modifiable par l'utilisateur pour commander : le mode multipoint de la sortie "
    "analogique 1), et le mode fixe de la sortie analogique 1)."
    "|de|Polling-Adresse- Adresse, mit der der Host ein Feldgerät identifiziert; der Benutzer "
    "kann sie ändern, um zu steuern: den Multidrop-Modus von Analogausgang 1) und den "
    "Festwertmodus von Analogausgang 1)."
    "|kt|po-rinngu adoresu- hosuto ga fi-rudo debaisu wo sikibetu suru adoresu desu. yu-za- "
    "wa kore wo hennkou site, anarogu syuturyoku 1) no maruti doroppu mo-do- to anarogu "
    "syuturyoku 1) no kotei mo-do- wo seigyo dekimasu.";

// Help for tag, a packed ASCII field of size 8 and one of only two identity rows, with
// response_preambles, given ReadWrite.
constexpr std::string_view kTagHelp =
    "Tag- Text that is associated with the Field Device installation. This text can be used by "
    "the user in any way. A recommended use is as a unique label to a plant that correlates to "
    "a Field Device label: a plant drawing, or on a Control System. This variable is also used "
    "as a type of data link layer address handle."
    "|fr|Référence- Texte associé à l'installation de l'appareil de terrain. L'utilisateur peut "
    "employer ce texte à sa guise. Il est recommandé de l'utiliser comme repère unique dans "
    "l'installation, correspondant à un repère de l'appareil de terrain : sur un plan de "
    "l'installation ou dans un système de contrôle-commande. Cette variable sert aussi de "
    "sorte d'adresse de la couche liaison de données."
    "|de|Instr.kennzeichen- Text, der der Installation des Feldgeräts zugeordnet ist. Der "
    "Benutzer kann diesen Text beliebig verwenden. Empfohlen wird die Verwendung als "
    "eindeutige Kennzeichnung in der Anlage, die einer Kennzeichnung des Feldgeräts "
    "entspricht: in einer Anlagenzeichnung oder in einem Leitsystem. Diese Variable dient "
    "außerdem als eine Art Adresse der Sicherungsschicht."
    "|kt|tagu- fi-rudo debaisu no setti ni kanren dukerareta tekisuto desu. yu-za- wa kono "
    "tekisuto wo ziyuu ni siyou dekimasu. suisyou sareru youto wa, fi-rudo debaisu no raberu "
    "ni taiou suru puranto nai de yuiitu no raberu (puranto zumenn ya seigyo sisutemu zyou) "
    "desu. kono hennsuu wa de-ta rinnku sou no adoresu no issyu tosite mo siyou saremasu.";

// Help for message, a packed ASCII field of size 32. Its row passes nullptr as the write rule
// rather than ReadOnly or ReadWrite.
constexpr std::string_view kMessageHelp =
    "Message- Text that is associated with the Field Device. This text can be used by the user "
    "in any way. There is no recommended use."
    "|fr|Message- Texte associé à l'appareil de terrain. L'utilisateur peut employer ce texte à "
    "sa guise. Aucune utilisation n'est recommandée."
    "|de|Nachricht- Text, der dem Feldgerät zugeordnet ist. Der Benutzer kann diesen Text "
    "beliebig verwenden. Es gibt keine empfohlene Verwendung."
    "|kt|messe-zi- fi-rudo debaisu ni kanren dukerareta tekisuto desu. yu-za- wa kono "
    "tekisuto wo ziyuu ni siyou dekimasu. suisyou sareru youto wa arimasenn.";

// Help for descriptor, a packed ASCII field of size 16, also given a null write rule.
constexpr std::string_view kDescriptorHelp =
    "Descriptor- Text that is associated with the Field Device. This text can be used by the "
    "user in any way. There is no specific recommended use."
    "|fr|Descripteur- Texte associé à l'appareil de terrain. L'utilisateur peut employer ce "
    "texte à sa guise. Aucune utilisation particulière n'est recommandée."
    "|de|Beschreibung- Text, der dem Feldgerät zugeordnet ist. Der Benutzer kann diesen Text "
    "beliebig verwenden. Es gibt keine bestimmte empfohlene Verwendung."
    "|kt|kizyutusi- fi-rudo debaisu ni kanren dukerareta tekisuto desu. yu-za- wa kono "
    "tekisuto wo ziyuu ni siyou dekimasu. tokuni suisyou sareru youto wa arimasenn.";

// Help for date, stored as a three-byte Date type with a null write rule.
constexpr std::string_view kDateHelp =
    "Date- Gregorian calendar date that is stored in the Field Device. This date can be used by "
    "the user in any way. There is no specific recommended use."
    "|fr|Date- Date du calendrier grégorien enregistrée dans l'appareil de terrain. "
    "L'utilisateur peut employer cette date à sa guise. Aucune utilisation particulière n'est "
    "recommandée."
    "|de|Datum- Datum des gregorianischen Kalenders, das im Feldgerät gespeichert ist. Der "
    "Benutzer kann dieses Datum beliebig verwenden. Es gibt keine bestimmte empfohlene "
    "Verwendung."
    "|kt|hiduke- fi-rudo debaisu ni kiroku sareta seireki no hiduke desu. yu-za- wa kono "
    "hiduke wo ziyuu ni siyou dekimasu. tokuni suisyou sareru youto wa arimasenn.";

// Help for private_label_distributor, which reuses kManufacturerItems and defaults to 17, so it
// offers the same single company text as manufacturer_id.
constexpr std::string_view kDistributorHelp =
    "Private Label Distributor- References the company that is responsible for the "
    "distribution of this Field Device to customers."
    "|fr|Distributeur sous marque propre- Désigne la société responsable de la distribution de "
    "cet appareil de terrain aux clients."
    "|de|Vertreiber unter eigener Marke- Verweist auf die Firma, die für den Vertrieb dieses "
    "Feldgeräts an die Kunden verantwortlich ist."
    "|kt|puraibe-to raberu hannbai moto- kono fi-rudo debaisu wo kokyaku ni hannbai suru "
    "sekininn wo motu kaisya wo simesimasu.";

// Help for final_assembly_number, a three-byte unsigned value. Its max of 16777215 is 2^24 - 1,
// the largest value three bytes can hold.
constexpr std::string_view kFinalAssemblyHelp =
    "Final Assembly Number- Number that is used for identification purposes, and is associated "
    "with the overall Field Device."
    "|fr|Numéro d'assemblage final- Numéro utilisé à des fins d'identification et associé à "
    "l'ensemble de l'appareil de terrain."
    "|de|Endmontagenummer- Nummer, die zur Identifikation dient und dem gesamten Feldgerät "
    "zugeordnet ist."
    "|kt|saisyuu kumitate banngou- sikibetu no tame ni siyou sare, fi-rudo debaisu zentai ni "
    "kanren dukerareta banngou desu.";

// Help for response_preambles, which is writable and bounded by Unsigned(1, 5, 20) to the range 5
// to 20, a narrower range than request_preambles.
constexpr std::string_view kResponsePreamblesHelp =
    "Number of Response Preambles- Number of Preambles to be sent in the response message from "
    "the Field Device to the Host."
    "|fr|Nombre de préambules de réponse- Nombre de préambules à envoyer dans le message de "
    "réponse de l'appareil de terrain à l'hôte."
    "|de|Anzahl der Antwort-Präambeln- Anzahl der Präambeln, die in der Antwort des Feldgeräts "
    "an den Host gesendet werden."
    "|kt|outou puriannburu suu- fi-rudo debaisu kara hosuto e no outou messe-zi de sousinn "
    "suru puriannburu no kazu.";

// Copied(17, "company_identification_code") takes row 17 by table name, so renaming that CodeTable
// row breaks this link. Both manufacturer_id and private_label_distributor use this array.
constexpr EnumRow kManufacturerItems[] = {Copied(17, "company_identification_code")};
// Single device type code 202. device_type passes the same value as its default, so the default
// always matches a listed row.
constexpr EnumRow kDeviceTypeItems[] = {{.value = 202, .description = "KTR520"}};
// Copies only codes 0, 1 and 2 from the physical_signaling_codes table. physical_signaling_code's
// default of 2 is therefore one of the offered choices.
constexpr EnumRow kSignalingCodeItems[] = {Copied(0, "physical_signaling_codes"),
                                           Copied(1, "physical_signaling_codes"),
                                           Copied(2, "physical_signaling_codes")};
// Each mask equals a value in kFlagAssignmentItems (1, 2, 4), and copyFrom names that table. The
// bit texts come from the rows whose values match these masks.
constexpr BitRow kDeviceFlagBits[] = {
    {.mask = 1, .copyFrom = "flag_assignment"},
    {.mask = 2, .copyFrom = "flag_assignment"},
    {.mask = 4, .copyFrom = "flag_assignment"},
};

// Builds an unsigned type of the given byte size. Bounds not passed stay default-constructed, so
// Unsigned(1, {}, 253) sets only the maximum and Unsigned(1, 2, 20) sets both ends.
constexpr TypeDesc Unsigned(std::int16_t size, Number min = {}, Number max = {}) {
  // Designated initializers skip fields such as defaultValue and items, which therefore take their
  // defaults, as the language requires.
  return {.code = TypeCode::Unsigned, .size = size, .min = min, .max = max};
}
// An identification or user variable: validity untouched.
constexpr VariableRow Identity(std::string_view name, std::string_view label, std::string_view help,
                               std::uint32_t classes, WriteRule write, TypeDesc type) {
  // Every identity row gets Validity::Untouched. The write rule is passed through unchanged, so
  // callers choose ReadOnly, ReadWrite or nullptr per variable, while the label, help, classes and
  // type come straight from the arguments.
  return {.name = name,
          .valid = Validity::Untouched,
          .label = label,
          .help = help,
          .classes = classes,
          .write = write,
          .type = type};
}

// ---------------------------------------------------------------- command 231 and arrays

constexpr EnumRow kDeviceStatus231Items[] = {
    {.value = 0, .description = "Good|de|Gut"},
    {.value = 1, .description = "Failure (F)|de|Ausfall (F)"},
    {.value = 2, .description = "Function Check (C)|de|Funktionskontrolle (C)"},
    {.value = 4, .description = "Maintenance Required (M)|de|Wartungsbedarf (M)"},
    {.value = 8, .description = "Out of Specification (S)|de|Außerhalb der Spezifikation (S)"},
};

// ---------------------------------------------------------------- the rows

constexpr VariableRow kRows[] = {
    {.name = "__QZV__InterfaceVersion",
     .valid = Validity::Untouched,
     .label = "Interface Version",
     .classes = kLocal,
     .type = EnumType(1, 252, kInterfaceVersionItems)},
    CodeTable("unique_device_type_code", 254, kUniqueDeviceTypeItems),
    CodeTable("rosemount_model_code", 45, kModelItems),
    CodeTable("rosemount_analytical_model_code", 81, kAnalyticalModelItems),
    CodeTable("kayray_model_code", 15, kKayrayModelItems),
    CodeTable("micro_motion_model_code", 30, kMicroMotionModelItems),
    CodeTable("units_code", 253, kUnitItems),
    CodeTable("transfer_function_code", 253, kTransferFunctionItems),
    CodeTable("material_code", 253, kMaterialItems),
    CodeTable("alarm_selection_code", 253, kAlarmSelectionItems),
    CodeTable("write_protect_code", 253, kWriteProtectCodeItems),
    CodeTable("company_identification_code", 17, kCompanyItems),
    CodeTable("burst_mode_control_code", 253, kBurstModeItems),
    CodeTable("physical_signaling_codes", 6, kPhysicalSignalingItems),
    CodeTable("flag_assignment", 4, kFlagAssignmentItems),
    CodeTable("operating_mode_code", 253, kOperatingModeItems),
    CodeTable("analog_output_numbers_code", 4, kAnalogOutputItems),

    // Reply status bytes.
    {.name = "response_code",
     .valid = Validity::Untouched,
     .help = kResponseCodeHelp,
     .classes = kLocal | kDiagnostic,
     .type = EnumType(1, 0, kResponseCodeItems)},
    {.name = "comm_status",
     .valid = Validity::Untouched,
     .help = kCommStatusHelp,
     .classes = kHart | kDynamic | kDiagnostic,
     .type =
         {.code = TypeCode::BitEnumerated, .size = 1, .bits = kCommStatusBits, .statusInfo = true}},
    {.name = "device_status",
     .valid = Validity::Untouched,
     .label = "Device status|de|Gerätestatus",
     .help = kDeviceStatusHelp,
     .classes = kHart | kDynamic | kDiagnostic,
     .write = ReadOnly,
     .type = {.code = TypeCode::BitEnumerated,
              .size = 1,
              .bits = kDeviceStatusBits,
              .statusInfo = true}},

    // Identity of the device and the user texts.
    Identity("manufacturer_id", "Manufacturer|fr|Fabricant|de|Hersteller|kt|seizou moto",
             kManufacturerHelp, kHart, ReadOnly, EnumType(1, 17, kManufacturerItems)),
    Identity("device_type", "Model|fr|Modèle|de|Modell|kt|moderu", kModelHelp, kHart, ReadOnly,
             EnumType(1, 202, kDeviceTypeItems)),
    Identity("request_preambles",
             "Num req preams|fr|Nb préamb req|de|Anz. Anfr.-Präamb.|kt|youkyuu puriannburu suu",
             kRequestPreamblesHelp, kHart, ReadOnly, Unsigned(1, 2, 20)),
    Identity("universal_revision",
             "Universal rev|fr|Rév universelle|de|Universal-Rev.|kt|yuniba-saru kaitei",
             kUniversalRevisionHelp, kHart, ReadOnly, Unsigned(1, {}, 253)),
    Identity("transmitter_revision", "Dev. rev.", kTransmitterRevisionHelp, kHart, ReadOnly,
             Unsigned(1, {}, 253)),
    Identity("software_revision",
             "Software rev|fr|Rév logiciel|de|Software-Rev.|kt|sofutouea kaitei",
             kSoftwareRevisionHelp, kDevice, ReadOnly, Unsigned(1, {}, 253)),
    Identity("hardware_revision",
             "Hardware rev|fr|Rév matériel|de|Hardware-Rev.|kt|ha-dowea kaitei",
             kHardwareRevisionHelp, kDevice, ReadOnly, Unsigned(1)),
    Identity("physical_signaling_code",
             "Physicl signl code|fr|Code signal phys|de|Phys. Signalcode|kt|buturi sinngou ko-do",
             kPhysicalSignalingHelp, kDevice, ReadOnly, EnumType(1, 2, kSignalingCodeItems)),
    Identity("device_flags", "Dev flags|fr|Drapeaux app|de|Geräteflags|kt|debaisu furagu",
             kDeviceFlagsHelp, kHart, ReadOnly,
             {.code = TypeCode::BitEnumerated, .size = 1, .bits = kDeviceFlagBits}),
    Identity("device_id", "Dev id|fr|ID app|de|Geräte-ID|kt|debaisu .b.ID.e.", kDeviceIdHelp, kHart,
             ReadOnly, Unsigned(3)),
    Identity("polling_address", "Poll addr|fr|Adr interrog|de|Polling-Adresse|kt|po-rinngu adoresu",
             kPollingAddressHelp, kHart, ReadOnly, Unsigned(1, {}, 15)),
    Identity("tag", "Tag|fr|Référence|de|Instr.kennzeichen|kt|tagu", kTagHelp, kDevice, ReadWrite,
             {.code = TypeCode::PackedAscii, .size = 8}),
    Identity("message", "Message|fr|Message|de|Nachricht|kt|messe-zi", kMessageHelp, kDevice,
             nullptr, {.code = TypeCode::PackedAscii, .size = 32}),
    Identity("descriptor", "Descriptor|fr|Descripteur|de|Beschreibung|kt|kizyutusi",
             kDescriptorHelp, kDevice, nullptr, {.code = TypeCode::PackedAscii, .size = 16}),
    Identity("date", "Date|fr|Date|de|Datum|kt|hiduke", kDateHelp, kDevice, nullptr,
             {.code = TypeCode::Date, .size = 3}),
    Identity("write_protect", kWriteProtectLabel, kWriteProtectHelp, kDevice | kOnlineDynamic,
             ReadOnly, EnumType(1, 1, kWriteProtectItems)),
    Identity("private_label_distributor",
             "Distributor|fr|Distributeur|de|Vertreiber|kt|hannbai moto", kDistributorHelp, kDevice,
             ReadOnly, EnumType(1, 17, kManufacturerItems)),
    Identity("final_assembly_number",
             "Final asmbly num|fr|N° assemblage final|de|Endmontagenummer|kt|saisyuu kumitate "
             "banngou",
             kFinalAssemblyHelp, kDevice, nullptr,
             {.code = TypeCode::Unsigned, .size = 3, .edit = "8u", .max = 16777215}),
    Identity("response_preambles",
             "Num resp preams|fr|Nb préamb rép|de|Anz. Antw.-Präamb.|kt|outou puriannburu suu",
             kResponsePreamblesHelp, kHart, ReadWrite, Unsigned(1, 5, 20)),

    // Command 231 and the variable-array commands.
    {.name = "channel_command231",
     .label = "channel command231",
     .classes = kDevice,
     .write = ReadOnly,
     .type = Unsigned(1)},
    {.name = "DeviceStatus_command231",
     .label = "Actual diagnostics|de|Aktuelle Diagnose",
     .classes = kDynamic | kDevice,
     .write = ReadOnly,
     .type = EnumType(1, 8, kDeviceStatus231Items)},
    {.name = "StatusInformation_command231",
     .label = "Actual diag. description|de|Aktuelle Diag. Beschreibung",
     .classes = kDynamic | kDevice,
     .write = ReadOnly,
     .type = {.code = TypeCode::Enumerated,
              .size = 2,
              .defaultValue = 64259,
              .liveItems = StatusInformationItems}},
    {.name = "variable_array_index_read",
     .label = "",
     .help = "",
     .classes = kLocal,
     .write = ReadWrite,
     .type = Unsigned(1, 0, 247)},
    {.name = "variable_array_index_write",
     .label = "",
     .help = "",
     .classes = kLocal,
     .write = ReadWrite,
     .type = Unsigned(1, 17, 247)},
    {.name = "dummy_unit", .classes = kLocal, .write = ReadWrite, .type = Unsigned(1)},
};

}  // namespace

// Returns a span over the static constexpr kRows array, so it stays valid for the whole program
// and keeps the rows in the order listed. Rows built with Copied and copyFrom refer to code tables
// in this array by name.
std::span<const VariableRow> UniversalRows() { return kRows; }

}  // namespace ktr::vars
