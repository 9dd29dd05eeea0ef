// The diagnostic events of the device and the two enumerations built from them.
#include "variables/diagnostic_events.h"

#include <cstdio>
#include <string>

namespace ktr::vars {

namespace {

// Which sensor an event concerns; its category letter then depends on the PV mode.
enum class Sensor : char { None, S1, S2 };

// One row of the event table, shared by both enumerations: the number gives the last-diagnostic
// value and, through Command231Code, the command-231 value, and the texts build each item's
// description.
struct Event {
  // The number also decides the layout: a number below 1000 is printed as 00nn and encoded one way
  // by Command231Code, and 1000 or above is encoded another way.
  int number;   // 0 for "Good", 10..209 (00nn) or 1010..1209 (10nn)
  // Only LastDiagnosticItems reads this, and only for events whose sensor is None; for S1 and S2
  // events it picks "M" or "F" itself. The blank on "Good" is never printed, because Description
  // returns early for number 0.
  char letter;  // F, C, M or S; decided by the PV mode for sensor events
  Sensor sensor;
  std::string_view english;
  std::string_view german;
  // The German section as command 231 shows it, where it differs from number and text.
  std::string_view german231 = {};
  // Only LastDiagnosticItems checks this, so an event marked false still appears in the
  // command-231 list. Events 208 and 1208 are marked false, which is why Last_Diagnostic1 has 59
  // items against the 61 of command 231.
  bool inLastDiagnostic = true;
};

// In the order of the command-231 enumeration: "Good", the 00nn events, the 10nn events.
constexpr Event kEvents[] = {
    {0, ' ', Sensor::None, "Good", "Gut"},
    {10, 'F', Sensor::None, "Hardware defective", "Hardwarefehler"},
    {13, 'F', Sensor::None, "RJ measurement defective", "Vergleichsstellenmessung defekt"},
    {14, 'F', Sensor::None, "No calibration data", "Keine Kalibrierdaten"},
    {15, 'F', Sensor::None, "EEprom defective", "EEprom defekt"},
    {16, 'F', Sensor::None, "A/D converter defective", "A/D-Wandler defekt"},
    {17, 'F', Sensor::None, "Ambient temperature out of limits",
     "Umgebungstemperatur außerhalb der Grenzen"},
    {18, 'F', Sensor::None, "Communication ASIC defective", "Kommunikations-ASIC defekt"},
    {19, 'F', Sensor::None, "Supply voltage too low", "Versorgungsspannung zu niedrig"},
    {50, 'F', Sensor::S1, "Sensor 1 open circuit", "Sensor 1 Leitungsbruch"},
    {51, 'F', Sensor::S1, "Sensor 1 short circuit", "Sensor 1 Kurzschluss"},
    {52, 'F', Sensor::S1, "Sensor 1 corrosion", "Sensor 1 Korrosion"},
    {53, 'F', Sensor::S1, "Outside of sensor 1 range", "Sensor 1 Bereichsverletzung"},
    {60, 'F', Sensor::S2, "Sensor 2 open circuit", "Sensor 2 Leitungsbruch"},
    {61, 'F', Sensor::S2, "Sensor 2 short circuit", "Sensor 2 Kurzschluss"},
    {62, 'F', Sensor::S2, "Sensor 2 corrosion", "Sensor 2 Korrosion"},
    {63, 'F', Sensor::S2, "Outside of sensor 2 range", "Sensor 2 Bereichsverletzung"},
    {70, 'F', Sensor::None, "Drift limit exceeded", "Driftgrenze überschritten"},
    {81, 'F', Sensor::None, "PV range undershoot", "PV Bereichsunterschreitung"},
    {82, 'F', Sensor::None, "PV range overshoot", "PV Bereichsüberschreitung"},
    {106, 'C', Sensor::None, "Up/download active", "Up-/Download aktiv"},
    {107, 'C', Sensor::None, "Output simulation active", "Ausgangssimulation aktiv"},
    {201, 'M', Sensor::None, "PV range undershoot", "PV Bereichsunterschreitung"},
    {202, 'M', Sensor::None, "PV range overshoot", "PV Bereichsüberschreitung"},
    {203, 'S', Sensor::None, "Ambient temperature limit reached",
     "Umgebungstemperaturgrenze erreicht"},
    {204, 'M', Sensor::None, "Sensor drift detected", "Sensordrift erkannt"},
    {205, 'M', Sensor::None, "Sensor backup activ", "Sensor-Backup aktiv"},
    {206, 'M', Sensor::None, "Sensor 1 corrosion", "Sensor 1 Korrosion"},
    {207, 'M', Sensor::None, "Sensor 2 corrosion", "Sensor 2 Korrosion"},
    {208, 'S', Sensor::None, "Device preset is processed", "Werksreset wird durchgeführt",
     "0209-Werksreset wird durchgeführt", false},
    {209, 'S', Sensor::None, "Device initialization", "Geräteinitialisierung"},
    {1010, 'F', Sensor::None, "Hardware defective", "Hardwarefehler"},
    {1013, 'F', Sensor::None, "RJ measurement defective", "Vergleichsstellenmessung defekt"},
    {1014, 'F', Sensor::None, "No calibration data", "Keine Kalibrierdaten"},
    {1015, 'F', Sensor::None, "EEprom defectie", "EEprom defekt"},
    {1016, 'F', Sensor::None, "A/D convertor defective", "A/D-Wandler defekt"},
    {1017, 'F', Sensor::None, "Ambient temperature out of limits",
     "Umgebungstemperatur außerhalb der Grenzen"},
    {1018, 'F', Sensor::None, "Communiction ASIC defective", "Kommunikations-ASIC defekt"},
    {1019, 'F', Sensor::None, "Supply voltage too low", "Versorgungsspannung zu niedrig",
     "1019Versorgungsspannung zu niedrig"},
    {1050, 'F', Sensor::S1, "Sensor 1 open circuit", "Sensor 1 Leitungsbruch"},
    {1051, 'F', Sensor::S1, "Sensor 1 short circuit", "Sensor 1 Kurzschluss"},
    {1052, 'F', Sensor::S1, "Sensor 1 corrosion", "Sensor 1 Korrosion"},
    {1053, 'F', Sensor::S1, "Outside of sensor 1 range", "Sensor 1 Bereichsverletzung"},
    {1060, 'F', Sensor::S2, "Sensor 2 open circuit", "Sensor 2 Leitungsbruch"},
    {1061, 'F', Sensor::S2, "Sensor 2 short circuit", "Sensor 2 Kurzschluss"},
    {1062, 'F', Sensor::S2, "Sensor 2 corrosion", "Sensor 2 Korrosion"},
    {1063, 'F', Sensor::S2, "Outside of sensor 2 range", "Sensor 2 Bereichsverletzung"},
    {1070, 'F', Sensor::None, "Drift limit exceeded", "Driftgrenze überschritten"},
    {1081, 'F', Sensor::None, "PV range undershoot", "PV Bereichsunterschreitung"},
    {1082, 'F', Sensor::None, "PV range overshoot", "PV Bereichsüberschreitung"},
    {1106, 'C', Sensor::None, "Up/download active", "Up-/Download aktiv"},
    {1107, 'C', Sensor::None, "Output simulation active", "Ausgangssimulation aktiv"},
    {1201, 'M', Sensor::None, "PV range undershoot", "PV Bereichsunterschreitung"},
    {1202, 'M', Sensor::None, "PV range overshoot", "PV Bereichsüberschreitung"},
    {1203, 'S', Sensor::None, "Ambient temperature limit reached",
     "Umgebungstemperaturgrenze erreicht"},
    {1204, 'M', Sensor::None, "Sensor drift detected", "Sensordrift erkannt"},
    {1205, 'M', Sensor::None, "Sensor backup activ", "Sensor-Backup aktiv"},
    {1206, 'M', Sensor::None, "Sensor 1 corrosion", "Sensor 1 Korrosion"},
    {1207, 'M', Sensor::None, "Sensor 2 corrosion", "Sensor 2 Korrosion"},
    {1208, 'S', Sensor::None, "Device preset is processed", "Werksreset wird durchgeführt",
     "1208-Werksreset wirt durchgeführt", false},
    {1209, 'S', Sensor::None, "Device initialization", "Geräteinitialisierung"},
};

// "0050-", the number in four digits and a hyphen.
std::string Numbered(int number) {
  // The longest output, four digits and a hyphen, needs six bytes with the terminator, so eight
  // leaves room.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04d-", number);
  return buffer;
}

// Command 231 code: for 00nn the high byte is nn and the low byte 0; for 10nn the high byte
// is nn - 24 (mod 256) and the low byte 3 for 1010..1019, 4 from 1050 on.
std::int32_t Command231Code(int number) {
  // Example: 50 gives 50 << 8 = 12800 (0x3200), and "Good" gives 0.
  if (number < 1000) return number << 8;
  const int nn = number - 1000;
  // 1010..1049 get low byte 3 and 1050 and above get 4; the table only has 1010..1019 below 50.
  const int low = nn < 50 ? 3 : 4;
  // The mask wraps negative values. For example, 1010 gives nn 10, and 10 - 24 = -14 & 0xFF = 242,
  // so the result is 0xF203. For 1050, 26 << 8 | 4 gives 0x1A04.
  return (((nn - 24) & 0xFF) << 8) | low;
}

// Builds "English|de|German", putting the prefix and the four-digit number in front of both
// halves, for example "F 0010-Hardware defective|de|F 0010-Hardwarefehler".
std::string Description(const Event& e, std::string_view prefix,
                        std::string_view germanSection = {}) {
  // "Good" has no prefix and no number in either language, so it always reads "Good|de|Gut".
  if (e.number == 0) return std::string(e.english) + "|de|" + std::string(e.german);
  const std::string head = std::string(prefix) + Numbered(e.number);
  // A non-empty germanSection replaces the whole German half verbatim, including the prefix and
  // the number, so it must carry its own numbering.
  const std::string german =
      germanSection.empty() ? head + std::string(e.german) : std::string(germanSection);
  return head + std::string(e.english) + "|de|" + german;
}

}  // namespace

// Emits all 61 events in table order with an empty prefix. The context is not read, so this list
// never depends on device settings.
void StatusInformationItems(const Context&, EnumSink& out) {
  for (const Event& e : kEvents) {
    std::string_view german231 = e.german231;
    // german231 is passed here and only here; where it is empty, the German half is built
    // normally.
    out.Add(Command231Code(e.number), Description(e, "", german231));
  }
}

// Items are not emitted in table order. All non-sensor events come first, then all sensor events,
// each group keeping table order, for 43 + 16 = 59 items.
void LastDiagnosticItems(const Context& ctx, EnumSink& out) {
  for (const Event& e : kEvents) {
    if (e.inLastDiagnostic && e.sensor == Sensor::None) {
      // No germanSection is passed, so german231 overrides never apply to this enumeration.
      out.Add(e.number, Description(e, std::string(1, e.letter) + " "));
    }
  }
  // Events of the sensor the PV is taken from are failures, those of the other sensor need
  // maintenance; when both take part, all are failures.
  const bool pvIsSensor1 = ValueIs(ctx, "PV_Mode", 0);
  // The leading negation makes the two flags mutually exclusive. When PV_Mode is neither 0 nor 32,
  // both flags stay false and every sensor event is lettered "F".
  const bool pvIsSensor2 = !pvIsSensor1 && ValueIs(ctx, "PV_Mode", 32);
  for (const Event& e : kEvents) {
    // This skip keeps the non-sensor events, already added by the first loop, from being added
    // twice. The inLastDiagnostic flag is not checked in this loop.
    if (e.sensor == Sensor::None) continue;
    const bool maintenance =
        (pvIsSensor1 && e.sensor == Sensor::S2) || (pvIsSensor2 && e.sensor == Sensor::S1);
    // Example: with PV_Mode 0, event 1060 of sensor 2 becomes "M 1060-Sensor 2 open circuit|de|M
    // 1060-Sensor 2 Leitungsbruch", and with PV_Mode 32 it becomes "F 1060-…".
    out.Add(e.number, Description(e, maintenance ? "M " : "F "));
  }
}

}  // namespace ktr::vars
