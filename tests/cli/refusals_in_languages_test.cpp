// Refused edits said in the run's language, through the binary: the engine's refusal (read-only,
// out of range, an enumeration text that fits no item, too long a text) in German and French
// with the device's labels and item texts in that language, offline and online; the English
// lines as they always read.
#include <gtest/gtest.h>

#include <ostream>

#include "cli/transfer_fixture.h"

namespace {

using clitest::Transfer;

// One parameter set: the language passed to --lang, the name=value assignment passed to set, and
// the exact standard error expected.
struct RefusalCase {
  std::string language;
  std::string assignment;
  std::string error;  // the whole standard error
};
// gtest uses PrintTo to show a case in failure messages. Only the language and the assignment are
// printed, so the long expected error text stays out of the message.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.language << " " << c.assignment; }

// Adding WithParamInterface to the Transfer fixture makes each RefusalCase run as a test of its
// own, using Unlocked, Run and Ok from the fixture.
class RefusedEdit : public Transfer, public ::testing::WithParamInterface<RefusalCase> {};

// A refusal must exit with 1, match the expected error exactly, print nothing on standard output
// and leave the file byte for byte as it was.
TEST_P(RefusedEdit, IsSaidInTheLanguageOfTheRunAndChangesNothing) {
  const RefusalCase& c = GetParam();
  const std::string file = Unlocked();
  const std::string before = testsupport::ReadFile(file);
  // For example, {"de", "tag=ABCDEFGHI"} runs set with --lang de and expects the German too-long
  // line, which carries the German label "Instr.kennzeichen".
  const auto r = Run({"set", file, c.assignment, "--lang", c.language});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, c.error);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(testsupport::ReadFile(file), before);
}

// The PV_Mode items as an English refusal lists them: each text followed by its [code], in code
// order 0, 2, 4, 8, 16, 32, 64.
const std::string kModes =
    "PV = SV1 [0], PV = SV1 - SV2 [2], PV = (SV1 + SV2)/2 [4], PV = SV1 (OR SV2) [8], "
    "PV=SV1(SV2 if SV1>T) [16], PV = SV2 [32], PV = SV2 (OR SV1) [64]";
// Differs from kModes only in the item texts, which the device gives in German ("oder", "bei"), so
// a refusal takes item texts in the run's language.
const std::string kModesDe =
    "PV = SV1 [0], PV = SV1 - SV2 [2], PV = (SV1 + SV2)/2 [4], PV = SV1 (oder SV2) [8], "
    "PV=SV1(SV2 bei SV1>T) [16], PV = SV2 [32], PV = SV2 (oder SV1) [64]";

// A French line puts a space before each colon. A bare number that is no item code (3) lists the
// items as code then text. 70000 is refused as too large for an unsigned byte (0 to 255) before
// any item is looked up. "Ni" matches three items, and the German line asks for more text or the
// code. Some French cases show English labels next to French words from the tool, so label texts
// and the tool's own wording are checked together.
INSTANTIATE_TEST_SUITE_P(
    Offline, RefusedEdit,
    ::testing::Values(
        RefusalCase{"en", "Value_0=3",
                    "hartdd: Value_0 (\"Value Sensor 1\") is read-only in this configuration\n"},
        RefusalCase{"de", "Value_0=3",
                    "hartdd: Value_0 (\"Messwert Sensor 1\") ist in dieser Konfiguration nur "
                    "lesbar\n"},
        RefusalCase{"fr", "Value_0=3",
                    "hartdd: Value_0 (\"Value Sensor 1\") est en lecture seule dans cette "
                    "configuration\n"},
        RefusalCase{"en", "Out_Damping=1000",
                    "hartdd: Out_Damping (\"Filter time\"): 1000 is out of range (0 to 60)\n"},
        RefusalCase{"de", "Out_Damping=1000",
                    "hartdd: Out_Damping (\"Filter\"): 1000 liegt außerhalb des Bereichs (0 bis "
                    "60)\n"},
        RefusalCase{"fr", "Out_Damping=-1",
                    "hartdd: Out_Damping (\"Filter time\") : -1 est hors de la plage (0 à 60)\n"},
        RefusalCase{
            "en", "PV_Mode=sv3",
            "hartdd: PV_Mode (\"PV mode\"): \"sv3\" is not one of its values (" + kModes + ")\n"},
        RefusalCase{"de", "PV_Mode=sv3",
                    "hartdd: PV_Mode (\"PV Modus\"): \"sv3\" ist keiner der möglichen Werte (" +
                        kModesDe + ")\n"},
        RefusalCase{"fr", "PV_Mode=sv3",
                    "hartdd: PV_Mode (\"PV mode\") : \"sv3\" ne fait pas partie des valeurs "
                    "possibles (" +
                        kModes + ")\n"},
        RefusalCase{"de", "PV_Mode=3",
                    "hartdd: PV_Mode (\"PV Modus\"): 3 ist keiner der möglichen Werte (0 PV = "
                    "SV1, 2 PV = SV1 - SV2, 4 PV = (SV1 + SV2)/2, 8 PV = SV1 (oder SV2), 16 "
                    "PV=SV1(SV2 bei SV1>T), 32 PV = SV2, 64 PV = SV2 (oder SV1))\n"},
        RefusalCase{"de", "Sensortype_0=Ni",
                    "hartdd: Sensortype_0 (\"Sensortyp Sensor 1\"): \"Ni\" passt zu mehreren "
                    "Werten: Ni100  DIN 43760 (a=0.006180) [72], Ni120  DIN 43760 (a=0.006180) "
                    "[63], Ni1000 DIN 43760 (a=0.006180) [74]; geben Sie mehr vom Text oder den "
                    "Code an\n"},
        RefusalCase{"en", "tag=ABCDEFGHI",
                    "hartdd: tag (\"Tag\"): \"ABCDEFGHI\" is longer than 8 characters\n"},
        RefusalCase{"de", "tag=ABCDEFGHI",
                    "hartdd: tag (\"Instr.kennzeichen\"): \"ABCDEFGHI\" ist länger als 8 "
                    "Zeichen\n"},
        RefusalCase{"fr", "tag=ABCDEFGHI",
                    "hartdd: tag (\"Référence\") : \"ABCDEFGHI\" dépasse 8 caractères\n"},
        RefusalCase{"de", "PV_Mode=70000",
                    "hartdd: PV_Mode (\"PV Modus\"): 70000 passt nicht in einen vorzeichenlosen "
                    "1-Byte-Wert (0 bis 255)\n"},
        RefusalCase{"fr", "Bias_0=abc",
                    "hartdd: Bias_0 (\"Offset sensor 1\") : \"abc\" n'est pas un nombre\n"}));

// A write lock in the way: the refusal and the way past the lock, both in the run's language.
TEST_F(Transfer, ALockedDataSetIsRefusedInFrench) {
  const std::string file = Unlocked();
  // dataset put raises the offline write-protect flag directly, which locks the file for the set
  // that follows.
  Ok({"dataset", "put", file, "__QZVsingleStorage_write_protect_offline=1"});
  const auto r = Run({"set", file, "Out_Damping=2", "--lang", "fr"});
  EXPECT_EQ(r.code, 1);
  // The French refusal joins the read-only line and the way past the lock with " ; ". The hint
  // names this file and the offline key-code variable, with <code> as the placeholder.
  EXPECT_EQ(r.err,
            "hartdd: Out_Damping (\"Filter time\") est en lecture seule dans cette configuration "
            "; le jeu de données est protégé en écriture ; libérez-le avec son code de "
            "déverrouillage : hartdd set " +
                file + " __QZVsingleStorage_KeyCode_Edit_offline=<code>\n");
}

// Online the transmitter's description decides: its lock and its limits, said the same way.
TEST_F(Transfer, OnlineRefusalsInGermanAndFrench) {
  const std::string file = Path("set.json");
  Ok({"dataset", "new", file});
  // Online, the release hint names the transmitter's own KeyCode_Edit and repeats --device with
  // the server address, not the offline variable.
  clitest::DeviceServer server(State());
  const auto locked =
      Run({"set", file, "Out_Damping=2.5", "--device", server.address(), "--lang", "de"});
  EXPECT_EQ(locked.code, 1);
  EXPECT_EQ(locked.err,
            "hartdd: Out_Damping (\"Filter\") ist in dieser Konfiguration nur "
            "lesbar; der Transmitter ist schreibgeschützt; geben Sie ihn mit seinem "
            "Freigabecode frei: hartdd set " +
                file + " --device " + server.address() + " KeyCode_Edit=<Freigabecode>\n");
  // Writing key code 738 to the transmitter releases its lock, so the next set gets as far as the
  // range check.
  Ok({"set", file, "KeyCode_Edit=738", "--device", server.address()});
  const auto range =
      Run({"set", file, "Out_Damping=1000", "--device", server.address(), "--lang", "fr"});
  EXPECT_EQ(range.code, 1);
  // The online range refusal reads word for word as the offline one does, with the same limits of
  // 0 to 60.
  EXPECT_EQ(range.err,
            "hartdd: Out_Damping (\"Filter time\") : 1000 est hors de la plage (0 à 60)\n");
  const auto english =
      Run({"set", file, "Out_Damping=1000", "--device", server.address(), "--lang", "en"});
  // The English line is checked too, and it matches the offline English line exactly.
  EXPECT_EQ(english.err, "hartdd: Out_Damping (\"Filter time\"): 1000 is out of range (0 to 60)\n");
}

}  // namespace
