// hartdd diff: two data sets, or a data set and the simulated transmitter over HART-IP, compared
// in their settings; exit 0 when the same, 1 when they differ, 2 for a usage error.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/cli_support.h"
#include "device/ktr520.h"

namespace {

using clitest::CliTest;
using clitest::DeviceServer;
using Json = nlohmann::ordered_json;

class Diff : public CliTest {
 protected:
  std::vector<std::string> Names(const Json& out) {
    std::vector<std::string> names;
    for (const auto& d : out["differences"]) names.push_back(d["name"]);
    return names;
  }
  // The JSON printed by a run that exits with `code`.
  Json OkJsonCode(const std::vector<std::string>& args, int code) {
    auto r = Run(args);
    EXPECT_EQ(r.code, code) << r.err;
    return Json::parse(r.out);
  }
};

TEST_F(Diff, TwoDataSetsDifferInTheSettingsChanged) {
  const std::string a = NewDataSet("a.json");
  const std::string b = NewDataSet("b.json");
  for (const auto& file : {a, b}) Ok({"dataset", "put", file, "Bias_1=0.0"});
  auto same = Run({"diff", a, b});
  EXPECT_EQ(same.code, 0) << same.err;
  EXPECT_EQ(same.out.rfind("same: no difference in ", 0), 0u) << same.out;

  // An edit with its post-edit chain changes limits, indicators and snapshots as well; only
  // the settings show.
  Ok({"set", b, "Sensortype_0=TC Type K", "Out_Damping=2.5"});
  auto r = Run({"diff", a, b});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.out.rfind("Filter time [Out_Damping]: only in " + b +
                            ": 2.5 s\n"
                            "Sensor type S1 [Sensortype_0]: Pt100  IEC 751 (a=0.00385) [12] → TC "
                            "Type K (NiCr-Ni) IEC60584 [137]\n2 of ",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find(" values differ (" + a + " → " + b + ")\n"), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;

  Json j = OkJsonCode({"diff", a, b, "--json", "--lang", "de"}, 1);
  EXPECT_EQ(Names(j), (std::vector<std::string>{"Out_Damping", "Sensortype_0"}));
  EXPECT_EQ(j["same"], false);
  const Json& type = j["differences"][1];
  EXPECT_EQ(type["label"], "Sensortyp Sensor 1");
  EXPECT_EQ(type["a"], 12);
  EXPECT_EQ(type["b"], 137);
  EXPECT_EQ(type["onlyIn"], nullptr);
  EXPECT_EQ(j["differences"][0]["a"], nullptr);
  EXPECT_EQ(j["differences"][0]["bShown"], "2.5 s");
  EXPECT_EQ(j["differences"][0]["onlyIn"], b);

  // --all also shows what the chain changed besides.
  Json all = OkJsonCode({"diff", a, b, "--all", "--json"}, 1);
  const auto names = Names(all);
  for (const char* more : {"sensor_upper_limit", "Max_Indicator_0", "sensortype_0_old"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), more), names.end()) << more;
  }
}

TEST_F(Diff, UsageErrorsExitTwoAndFailuresOne) {
  const std::string a = NewDataSet("a.json");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"diff", a}, {"diff", a, a, "--device", "sim"}, {"diff"}}) {
    auto r = Run(args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.out, "");
  }
  auto missing = Run({"diff", a, Path("missing.json")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("missing.json: cannot open"), std::string::npos) << missing.err;
}

// The commissioning round: download, a change made on the transmitter, then the data set
// compared with it.
TEST_F(Diff, DataSetAgainstTheTransmitterAfterAnOnlineChange) {
  const std::string state = Path("state.json");
  testsupport::WriteFile(state, device::Ktr520().StateText());
  DeviceServer server(state);
  ASSERT_NE(server.port(), 0);
  const std::string plant = Path("plant.json");
  Ok({"dataset", "new", plant});
  Ok({"set", plant, "__QZVsingleStorage_KeyCode_Edit_offline=738", "Sensortype_0=Pt100 IEC",
      "Sensor_Connection_0=3-wire", "tag=TT-101", "Out_Damping=2.5"});
  ASSERT_EQ(Run({"download", plant, "--device", server.address()}).code, 0);
  const std::string before = testsupport::ReadFile(plant);
  auto same = Run({"diff", plant, "--device", server.address()});
  EXPECT_EQ(same.code, 0) << same.out << same.err;

  // On the transmitter: released with its key code, then two settings changed.
  const std::string online = Path("online.json");
  testsupport::WriteFile(online, before);
  Ok({"set", online, "--device", server.address(), "KeyCode_Edit=738", "Out_Damping=7.5",
      "descriptor=Reactor inlet"});

  auto r = Run({"diff", plant, "--device", server.address()});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.out.find("Filter time [Out_Damping]: 2.5 s → 7.5 s\n"), std::string::npos) << r.out;
  Json j = OkJsonCode({"diff", plant, "--device", server.address(), "--json"}, 1);
  EXPECT_EQ(Names(j), (std::vector<std::string>{"descriptor", "Out_Damping"}))
      << "the lock released on the transmitter is no setting";
  EXPECT_EQ(j["differences"][0]["b"], "REACTOR INLET");
  EXPECT_EQ(j["b"], server.address());
  EXPECT_EQ(testsupport::ReadFile(plant), before) << "nothing is written";
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
