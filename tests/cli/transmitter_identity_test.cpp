// download first identifies the transmitter and compares it with the data set: another
// manufacturer, device type or an undescribed device revision is refused, another device id
// or tag only goes with --force; --dry-run shows what would be written and writes nothing.
#include <gtest/gtest.h>

#include <functional>

#include "cli/transfer_fixture.h"

namespace {

using clitest::Transfer;
using Json = nlohmann::ordered_json;

// The fixture adds data sets that record the transmitter they were uploaded from.
class TransmitterIdentity : public Transfer {
 protected:
  // A data set uploaded from a factory transmitter (so it records that transmitter) and
  // released for offline edits.
  std::string Recorded() {
    const std::string file = Path("set.json");
    // A "sim:" address names a state file, so the upload reads an in-process factory transmitter
    // with no server.
    Ok({"upload", file, "--device", "sim:" + State()});
    // The upload leaves the data set locked like the transmitter, so the key code is set again to
    // allow offline edits.
    Ok({"set", file, "__QZVsingleStorage_KeyCode_Edit_offline=738"});
    return file;
  }
  static Json Record(const std::string& file) {
    // The identity record is stored in the file under device.transmitter.
    return Json::parse(testsupport::ReadFile(file))["device"]["transmitter"];
  }
};

TEST_F(TransmitterIdentity, AnotherTransmitterIsRefusedAndNothingIsWritten) {
  const std::string file = Recorded();
  Ok({"set", file, "Out_Damping=3.5"});
  const std::string data = testsupport::ReadFile(file);
  struct Case {
    const char* what;
    std::function<void(device::Ktr520&)> prepare;
    // Each case carries the flag that decides whether --force is added to its download.
    bool force;  // --force does not override what the component does not describe
    const char* says;
  };
  // Manufacturer, device type and device revision are refused even with --force; device id and tag
  // are tried without it, and only the device-id message points to --force.
  const Case cases[] = {
      {"manufacturer", [](device::Ktr520& t) { t.SetNumber("manufacturer_id", 26); }, true,
       "the transmitter is of manufacturer 26; this component describes manufacturer 17 "
       "(Brixmoor) only"},
      {"device type", [](device::Ktr520& t) { t.SetNumber("device_type", 201); }, true,
       "the transmitter is of device type 201; this component describes device type 202 "
       "(KTR520) only"},
      {"device revision", [](device::Ktr520& t) { t.SetNumber("transmitter_revision", 3); }, true,
       "the transmitter is of device revision 3; this component describes device revision "
       "2 only"},
      {"device id", [](device::Ktr520& t) { t.SetNumber("device_id", 77); }, false,
       "the transmitter is device id 77, tag \"KTR520\"; the data set belongs to device id 1, "
       "tag \"KTR520\" (copying a configuration into a replacement transmitter is what --force "
       "is for)"},
      {"tag", [](device::Ktr520& t) { t.SetText("tag", "TT-9"); }, false,
       "the transmitter is device id 1, tag \"TT-9\"; the data set belongs to device id 1, tag "
       "\"KTR520\""},
  };
  for (const auto& c : cases) {
    // Each case gets its own state file, made from the factory state changed by that case's
    // prepare function.
    const std::string state = State(c.prepare);
    const std::string before = testsupport::ReadFile(state);
    std::vector<std::string> args{"download", file, "--device", "sim:" + state};
    if (c.force) args.push_back("--force");
    auto r = Run(args);
    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_NE(r.err.find("hartdd: download refused: " + std::string(c.says)), std::string::npos)
        << c.what << ": " << r.err;
    // Every refusal states that nothing was written.
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    // Comparing the state file before and after proves the transmitter was not written to.
    EXPECT_EQ(testsupport::ReadFile(state), before) << c.what << ": the transmitter was written";
    EXPECT_EQ(testsupport::ReadFile(file), data) << c.what;
  }
}

// --force lets a data set be downloaded into a transmitter with another device id and tag, and the
// record then moves over to that transmitter.
TEST_F(TransmitterIdentity, ForceCopiesIntoAReplacementTransmitter) {
  const std::string file = Recorded();
  EXPECT_EQ(Record(file), Json::parse(R"({"manufacturer_id": 17, "device_type": 202,
      "device_revision": 2, "device_id": 1, "tag": "KTR520"})"))
      << "an upload records the transmitter it read";
  // A tag edited offline is no other transmitter: the record keeps the transmitter's tag.
  Ok({"set", file, "tag=\"TT-42\"", "Out_Damping=2.5"});
  // An offline tag edit leaves the record with the tag that was read, so the edit alone does not
  // make the download refuse.
  EXPECT_EQ(Record(file)["tag"], "KTR520");

  const std::string spare = State([](device::Ktr520& t) {
    t.SetNumber("device_id", 4242);
    t.SetText("tag", "SPARE");
  });
  // Without --force the replacement is refused because its device id and tag differ.
  EXPECT_EQ(Run({"download", file, "--device", "sim:" + spare}).code, 1);
  auto forced = Run({"download", file, "--device", "sim:" + spare, "--force"});
  ASSERT_EQ(forced.code, 0) << forced.err;
  auto transmitter = Load(spare);
  EXPECT_EQ(transmitter->Text("tag"), "TT-42");
  EXPECT_EQ(transmitter->Number("Out_Damping"), 2.5);
  // The download locks the replacement transmitter again when it finishes.
  EXPECT_TRUE(transmitter->WriteProtected());
  // After a forced download the record holds the replacement's device id and the tag that was
  // written.
  EXPECT_EQ(Record(file)["device_id"], 4242) << "the data set now belongs to the replacement";
  EXPECT_EQ(Record(file)["tag"], "TT-42");
  // The next download into it needs no --force.
  Ok({"set", file, "__QZVsingleStorage_KeyCode_Edit_offline=738"});
  auto again = Run({"download", file, "--device", "sim:" + spare});
  // The record now matches the replacement, so this download needs no --force.
  EXPECT_EQ(again.code, 0) << again.err;
}

TEST_F(TransmitterIdentity, DryRunShowsWhatWouldBeWrittenAndWritesNothing) {
  const std::string file = Unlocked();
  Ok({"set", file, "Out_Damping=2.5", "tag=\"TT-42\""});
  const std::string data = testsupport::ReadFile(file);
  const std::string state = State();
  const std::string before = testsupport::ReadFile(state);

  const std::string out = Ok({"download", file, "--device", "sim:" + state, "--dry-run"});
  // The dry run first prints the identity it read from the transmitter, with the tag as that
  // transmitter holds it.
  EXPECT_NE(out.find("transmitter: manufacturer 17 (Brixmoor), device type 202 (KTR520), device "
                     "revision 2, device id 1, tag \"KTR520\"\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("nothing was written"), std::string::npos) << out;
  // Writes are grouped by command; each line under a command shows the parameter number, the
  // variable, its label, and the value with its unit.
  EXPECT_NE(out.find("command 145 write_unit_parameter:\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  parameter 23: Out_Damping  \"Filter time\"  2.5 s\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("command 18 write_tag_descriptor_date:\n  tag  \"Tag\"  \"TT-42\"\n"),
            std::string::npos)
      << out;

  Json plan = OkJson({"download", file, "--device", "sim:" + state, "--dry-run", "--json"});
  EXPECT_EQ(plan["transmitter"]["device_id"], 1);
  // An empty "refused" string means the dry run found nothing that would stop a download.
  EXPECT_EQ(plan["refused"], "");
  Json damping;
  // The writes are searched by variable name, so their order does not matter to the test.
  for (const auto& w : plan["writes"]) {
    if (w["variable"] == "Out_Damping") damping = w;
  }
  EXPECT_EQ(damping, Json::parse(R"({"variable": "Out_Damping", "label": "Filter time",
      "value": 2.5, "unit": "s", "command": 145, "commandName": "write_unit_parameter",
      "parameter": 23})"));
  // A dry run plans more than 30 writes.
  EXPECT_GT(plan["writes"].size(), 30u);
  EXPECT_EQ(testsupport::ReadFile(state), before) << "a dry run wrote to the transmitter";

  // Refused as a download would be, still without writing.
  const std::string other = State([](device::Ktr520& t) { t.SetNumber("device_type", 201); });
  const std::string otherBefore = testsupport::ReadFile(other);
  auto refused = Run({"download", file, "--device", "sim:" + other, "--dry-run"});
  EXPECT_EQ(refused.code, 1);
  // A refused dry run still prints the identity it read on stdout before the error; an undescribed
  // device type is printed without a name.
  EXPECT_NE(refused.out.find("transmitter: manufacturer 17 (Brixmoor), device type 201,"),
            std::string::npos)
      << refused.out;
  EXPECT_NE(refused.err.find("device type 201"), std::string::npos) << refused.err;
  EXPECT_EQ(testsupport::ReadFile(other), otherBefore);
  EXPECT_EQ(testsupport::ReadFile(file), data);
}

// The dry run and the refusals in the language of the run: the tool's words and the device's
// texts translated, names, codes and the tag as they are.
TEST_F(TransmitterIdentity, DryRunAndRefusalsInGermanAndFrench) {
  // Recorded() is used so that the output also shows the identity recorded in the data set.
  const std::string file = Recorded();
  Ok({"set", file, "Out_Damping=2.5"});
  const std::string state = State();
  const std::string de =
      Ok({"download", file, "--device", "sim:" + state, "--dry-run", "--lang", "de"});
  // rfind(..., 0) == 0 checks that the output begins with this text.
  EXPECT_EQ(de.rfind("Transmitter: Hersteller 17 (Brixmoor), Gerätetyp 202 (KTR520), "
                     "Geräterevision 2, Geräte-ID 1, Instrumentenkennzeichen \"KTR520\"\n"
                     "Datensatz: gehört zu Hersteller 17 (Brixmoor), Gerätetyp 202 (KTR520), "
                     "Geräterevision 2, Geräte-ID 1, Instrumentenkennzeichen \"KTR520\"\n"
                     "hartdd download würde ",
                     0),
            0u)
      << de;
  EXPECT_NE(de.find(" Variablen schreiben (Probelauf: nichts wurde geschrieben):\n"
                    "Kommando 145 write_unit_parameter:\n"),
            std::string::npos)
      << de;
  EXPECT_NE(de.find("  Parameter 23: Out_Damping  \"Filter\"  2.5 s\n"), std::string::npos) << de;
  // An enumerated unit is shown with its text and its raw code in brackets.
  EXPECT_NE(de.find("  Parameter 19: PV_Unit  \"PV Einheit\"  °C [32]\n"), std::string::npos) << de;
  // Every planned write has a value, so the placeholder text never appears.
  EXPECT_EQ(de.find("(no value)"), std::string::npos) << de;

  const std::string other = State([](device::Ktr520& t) { t.SetNumber("device_type", 201); });
  const auto fr = Run({"download", file, "--device", "sim:" + other, "--dry-run", "--lang", "fr"});
  EXPECT_EQ(fr.code, 1);
  EXPECT_EQ(fr.out.rfind("transmetteur : fabricant 17 (Brixmoor), type d'appareil 201, ", 0), 0u)
      << fr.out;
  // The whole stderr text is compared, so the French punctuation spacing and the closing words are
  // part of what is checked.
  EXPECT_EQ(fr.err,
            "hartdd: download refusé : le transmetteur a le type d'appareil 201 ; ce composant "
            "ne décrit que le type d'appareil 202 (KTR520) ; rien n'a été écrit\n");

  const std::string renamed = State([](device::Ktr520& t) { t.SetText("tag", "TT-9"); });
  const auto replacement = Run({"download", file, "--device", "sim:" + renamed, "--lang", "de"});
  EXPECT_EQ(replacement.code, 1);
  // Names, numbers and the tag are left as they are while the surrounding words are translated.
  EXPECT_EQ(replacement.err,
            "hartdd: download abgelehnt: der Transmitter hat Geräte-ID 1, Instrumentenkennzeichen "
            "\"TT-9\"; der Datensatz gehört zu Geräte-ID 1, Instrumentenkennzeichen \"KTR520\" "
            "(zum Kopieren einer Konfiguration in einen Ersatztransmitter dient --force); nichts "
            "wurde geschrieben\n");
}

}  // namespace
