// The commissioning engineer's job through the binary, written as the engineer writes it: in
// labels and texts, with no enumeration code and no JSON quoting. A 3-wire Pt100 on sensor 1, a
// type K thermocouple on sensor 2, tag, range and damping; downloaded, read back, compared.
#include <gtest/gtest.h>

#include "cli/cli_support.h"
#include "device/ktr520.h"

namespace {

using clitest::CliTest;
using clitest::DeviceServer;
using Json = nlohmann::ordered_json;

// Adds nothing to CliTest; the job is one long test.
class EngineerJob : public CliTest {};

// The engineer types texts and labels: set maps "Pt100 IEC", "3-wire" and "tc type k" to the codes
// 12, 1 and 137, as get confirms; after a download, an upload back and two diffs there must be no
// difference.
TEST_F(EngineerJob, ConfigureDownloadReadBackAndCompareInLabelsAndTexts) {
  const std::string plant = Path("plant.json");
  Ok({"dataset", "new", plant});
  // The names are found by their labels.
  EXPECT_EQ(Ok({"items", "--grep", "filter time"}), "variable\tFilter time [Out_Damping]\n");
  EXPECT_NE(Ok({"items", "--grep", "Anschlussart"}).find("[Sensor_Connection_0]"),
            std::string::npos);

  Ok({"set", plant, "__QZVsingleStorage_KeyCode_Edit_offline=738"});  // the data set's key code
  const std::string changed =
      Ok({"set", plant, "Sensortype_0=Pt100 IEC", "Sensor_Connection_0=3-wire",
          "Sensortype_1=tc type k", "tag=TT-101", "descriptor=Reactor inlet", "Out_Range_Low=0",
          "Out_Range_High=150", "Out_Damping=2.5"});
  // The connection moves from 4 wire [2] to 3 wire [1], each side shown by its text and code.
  EXPECT_NE(changed.find("Sensor connect. S1 [Sensor_Connection_0]: 4 wire [2] → 3 wire [1]\n"),
            std::string::npos)
      << changed;
  EXPECT_NE(changed.find("Tag [tag]: \"KTR520\" → \"TT-101\"\n"), std::string::npos) << changed;

  Json got = OkJson({"get", plant, "Sensortype_0", "Sensor_Connection_0", "Sensortype_1", "tag",
                     "Out_Range_Low", "Out_Range_High", "Out_Damping", "--json"});
  EXPECT_EQ(got, Json::parse(R"({"Sensortype_0": 12, "Sensor_Connection_0": 1,
                                 "Sensortype_1": 137, "tag": "TT-101", "Out_Range_Low": 0.0,
                                 "Out_Range_High": 150.0, "Out_Damping": 2.5})"));
  // tree prints each variable as label, shown value and then its name in brackets.
  const std::string tree = Ok({"tree", "--dataset", plant});
  for (const char* line : {"Sensor type S1: Pt100  IEC 751 (a=0.00385) [12]  [Sensortype_0]\n",
                           "Sensor connect. S1: 3 wire [1]  [Sensor_Connection_0]\n",
                           "Sensor 2 type: TC Type K (NiCr-Ni) IEC60584 [137]  [Sensortype_1]\n",
                           "PV upper range value: 150.00 degC  [Out_Range_High]\n",
                           "Filter time: 2.5 s  [Out_Damping]\n"}) {
    EXPECT_NE(tree.find(line), std::string::npos) << line << tree;
  }

  const std::string state = Path("state.json");
  testsupport::WriteFile(state, device::Ktr520().StateText());
  DeviceServer server(state);
  ASSERT_NE(server.port(), 0);
  // The download must succeed before the upload; the uploaded back.json then equals plant.json,
  // and a diff against the device agrees.
  auto down = Run({"download", plant, "--device", server.address()});
  ASSERT_EQ(down.code, 0) << down.err;
  const std::string back = Path("back.json");
  ASSERT_EQ(Run({"upload", back, "--device", server.address()}).code, 0);
  auto same = Run({"diff", plant, back});
  EXPECT_EQ(same.code, 0) << same.out;
  EXPECT_EQ(Run({"diff", plant, "--device", server.address()}).code, 0);
  EXPECT_EQ(server.Stop(), 0);

  // report turns the uploaded file into HTML, with the tag in a span with id "tag" and
  // enumerations shown by their texts.
  const std::string report = Ok({"report", back});
  EXPECT_NE(report.find("<span id=\"tag\">TT-101</span>"), std::string::npos);
  EXPECT_NE(report.find("Pt100  IEC 751 (a=0.00385) [12]"), std::string::npos);
  EXPECT_NE(report.find("TC Type K (NiCr-Ni) IEC60584 [137]"), std::string::npos);
}

}  // namespace
