// hartdd run against a transmitter: a method whose command is refused says which and why, and
// leaves the data set holding what the transmitter holds; a method the menus offer only
// online is refused offline; a device reset needs confirmation.
#include <gtest/gtest.h>

#include "cli/transfer_fixture.h"

namespace {

using clitest::Transfer;
using Json = nlohmann::ordered_json;

class RunOnTransmitter : public Transfer {};

TEST_F(RunOnTransmitter, RefusedCommandReadsBackWhatTheMethodSaved) {
  // The transmitter is locked: command 145 is answered with response code 7.
  const std::string state = State([](device::Ktr520& t) { t.SetNumber("Max_Indicator_0", 21.5); });
  const std::string file = Path("set.json");
  Ok({"upload", file, "--device", "sim:" + state});
  Ok({"dataset", "put", file, "Max_Indicator_0=5.0"});
  const std::string before = testsupport::ReadFile(state);

  auto r = Run({"run", "ST_Method_ResetSensorMinMaxValues_1", file, "--device", "sim:" + state});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out.find("ran "), std::string::npos) << "no success line: " << r.out;
  EXPECT_NE(r.err.find("hartdd: ST_Method_ResetSensorMinMaxValues_1 stopped: command 145: "
                       "response code 7 (In write protect mode)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("read back from the transmitter: Max_Indicator_0"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(file + " holds what the transmitter holds"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(OkJson({"get", file, "Max_Indicator_0", "variable_array_index_write", "--json"}),
            Json::parse(R"({"Max_Indicator_0": 21.5, "variable_array_index_write": null})"))
      << "the transmitter's value, not the 0.0 the method saved";
  EXPECT_EQ(testsupport::ReadFile(state), before);

  Json j = Json::parse(Run({"run", "ST_Method_ResetSensorMinMaxValues_1", file, "--device",
                            "sim:" + state, "--json"})
                           .out);
  EXPECT_EQ(j["reread"], Json::parse(R"(["Max_Indicator_0"])"));
  EXPECT_NE(j["error"].get<std::string>().find("response code 7"), std::string::npos);
}

TEST_F(RunOnTransmitter, OnlineOnlyMethodsAreRefusedOffline) {
  const std::string file = Unlocked();
  const std::string before = testsupport::ReadFile(file);
  for (const char* method : {"Method_Preset", "ST_Method_ResetSensorMinMaxValues_1",
                             "ST_Method_ResetLastDiagnostic", "HO_Method_ResetConfigChanged_1"}) {
    auto r = Run({"run", method, file});
    EXPECT_EQ(r.code, 1) << method;
    EXPECT_NE(r.err.find(std::string("hartdd: run: ") + method + " needs a transmitter (--device)"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(testsupport::ReadFile(file), before) << method;
  }
  // Methods the menus do not offer only online still run offline.
  EXPECT_NE(Ok({"run", "read_certificates", file}).find("ran read_certificates offline"),
            std::string::npos);
}

TEST_F(RunOnTransmitter, DeviceResetNeedsConfirmation) {
  const std::string state = State([](device::Ktr520& t) {
    t.SetNumber("KeyCode_Edit", device::kUnlockCode);
    t.SetNumber("write_protect", 0);
    t.SetNumber("Out_Damping", 9.5);
  });
  const std::string file = Unlocked();
  const std::string before = testsupport::ReadFile(state);
  // No terminal to ask on: refused before anything is sent.
  auto r = Run({"run", "Method_Preset", file, "--device", "sim:" + state});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Method_Preset (Device reset) resets the configuration of the "
                       "transmitter at sim:" +
                       state + "; confirm it with --yes; nothing was sent"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(testsupport::ReadFile(state), before);
  EXPECT_EQ(Load(state)->Number("Out_Damping"), 9.5);

  auto yes = Run({"run", "Method_Preset", file, "--device", "sim:" + state, "--yes"});
  EXPECT_EQ(yes.code, 0) << yes.err;
  EXPECT_NE(yes.out.find("commands sent: 145\n"), std::string::npos) << yes.out;
  EXPECT_EQ(Load(state)->Number("Out_Damping"), device::Ktr520().Number("Out_Damping"))
      << "the factory configuration again";
}

// The lines of a method run in the language of the run: the refusal of a locked transmitter with
// what was read back, the reset that wants confirmation, the method that needs a transmitter.
TEST_F(RunOnTransmitter, ItsLinesInGermanAndFrench) {
  const std::string state = State();
  const std::string file = Path("set.json");
  Ok({"upload", file, "--device", "sim:" + state});
  const std::string method = "ST_Method_ResetSensorMinMaxValues_1";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases{
      {{"run", method, file, "--device", "sim:" + state, "--lang", "de"},
       "hartdd: " + method +
           " abgebrochen: command 145: response code 7 (In write protect mode); vom Transmitter "
           "zurückgelesen: Max_Indicator_0; in den vorherigen Zustand zurückversetzt: "
           "variable_array_index_write; " +
           file + " enthält, was der Transmitter enthält\n"},
      {{"run", "Method_Preset", file, "--device", "sim:" + state, "--lang", "de"},
       "hartdd: run: Method_Preset (Gerät zurücksetzen) setzt die Konfiguration des "
       "Transmitters an sim:" +
           state + " zurück; bestätigen Sie mit --yes; nichts wurde gesendet\n"},
      {{"run", method, file, "--lang", "fr"},
       "hartdd: run : " + method + " demande un transmetteur (--device) ; " + file +
           " est inchangé\n"},
  };
  for (const auto& c : cases) {
    const auto r = Run(c.args);
    EXPECT_EQ(r.code, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  const std::string de = Run({"run", method, file, "--device", "sim:" + state, "--lang", "de"}).out;
  EXPECT_EQ(de.rfind("gesendete Kommandos: 145\n", 0), 0u) << de;
}

}  // namespace
