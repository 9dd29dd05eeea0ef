// Offline data sets through hartdd: checked edits with their post-edit chain and atomic save,
// refused edits and refused files that leave the file exactly as it was, get and put.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "cli/cli_support.h"

namespace {

using clitest::CliTest;
using Json = nlohmann::ordered_json;

// Adds a listing of the fixture's folder dir_ to CliTest, so the tests can prove that a save or a
// refusal leaves no temporary or extra file beside the data set.
class DataSet : public CliTest {
 protected:
  // Returns the plain file names in dir_, sorted so that the result can be compared with an exact
  // vector whatever order directory_iterator yields them in.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(DataSet, SensorTypeEditRunsTheChainAndSavesAtomically) {
  const std::string file = NewDataSet();
  ::chmod(file.c_str(), 0600);
  // With --json, set prints an object whose "changed" member maps each variable touched, by the
  // edit or by its post-edit chain, to an [old, new] pair.
  Json out = OkJson({"set", file, "Sensortype_0=137", "--json"});
  const Json& changed = out["changed"];
  EXPECT_EQ(changed["Sensortype_0"], Json::parse("[12, 137]"));
  EXPECT_EQ(changed["sensor_lower_limit"], Json::parse("[-200.0, -270.0]"));
  EXPECT_EQ(changed["sensor_upper_limit"], Json::parse("[850.0, 1372.0]"));
  EXPECT_EQ(changed["sensor_minimum_span"], Json::parse("[10.0, 50.0]"));
  // Only the new side of each indicator pair is checked: the maximum is reset to -9999.9 and the
  // minimum to 9999.9.
  EXPECT_EQ(changed["Max_Indicator_0"][1], -9999.9);
  EXPECT_EQ(changed["Min_Indicator_0"][1], 9999.9);
  // The old-type snapshot also moves from 12 to 137 in the same chain, so a later edit compares
  // against the type just set.
  EXPECT_EQ(changed["sensortype_0_old"], Json::parse("[12, 137]"));
  // An absent key means that action of the chain changed nothing; the streamed message gives the
  // reason the test expects.
  EXPECT_FALSE(changed.contains("PV_Mode")) << "both sensors measure temperature";
  EXPECT_FALSE(changed.contains("Out_Range_High")) << "100 degC is inside the new limits";

  // The file holds the new state, and nothing else was left in the folder.
  Json got = OkJson(
      {"get", file, "Sensortype_0", "sensor_upper_limit", "sensortype_0_old", "tag", "--json"});
  // get --json returns the stored values in the order asked; tag, which the chain does not touch,
  // keeps its value.
  EXPECT_EQ(got, Json::parse(R"({"Sensortype_0": 137, "sensor_upper_limit": 1372.0,
                                 "sensortype_0_old": 137, "tag": "TT-101"})"));
  // Only set.json remains, so the atomic save left no temporary file behind.
  EXPECT_EQ(Files(), std::vector<std::string>{"set.json"});
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mode bits are masked out and compared with the 0600 set before the first edit, which must
  // survive the file being replaced.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the replaced file keeps its permissions";

  // Text output: one line per change, label [name]: old → new, values by their texts.
  const std::string text = Ok({"set", file, "Sensortype_0=12"});
  // Text output shows each side as its enumeration text followed by the code in brackets; this
  // second edit takes the type from 137 back to 12.
  EXPECT_NE(text.find("Sensor type S1 [Sensortype_0]: TC Type K (NiCr-Ni) IEC60584 [137] → "
                      "Pt100  IEC 751 (a=0.00385) [12]\n"),
            std::string::npos)
      << text;
  // Floats print with two decimals and their unit, and the chain brings the upper limit back from
  // 1372 to 850.
  EXPECT_NE(text.find("[sensor_upper_limit]: 1372.00 degC → 850.00 degC\n"), std::string::npos)
      << text;
}

TEST_F(DataSet, UnitEditConvertsStoredValues) {
  const std::string file = NewDataSet();
  // dataset put writes these raw values with no post-edit action, giving the unit edit a mode and
  // stored values to convert.
  Ok({"dataset", "put", file, "PV_Mode=32", "pv_mode_old=32", "Value_0=100.0", "Bias_0=1.5"});
  Json out = OkJson({"set", file, "unit_0=33", "--json"});
  EXPECT_EQ(out["changed"]["unit_0"], Json::parse("[32, 33]"));
  // Going from unit 32 to 33, the value takes factor and offset (100 × 1.8 + 32 = 212), while the
  // bias, a difference, takes the factor only (1.5 × 1.8 = 2.7).
  EXPECT_EQ(out["changed"]["Value_0"], Json::parse("[100.0, 212.0]"));
  EXPECT_EQ(out["changed"]["Bias_0"], Json::parse("[1.5, 2.7]"));
}

// The three assignments in one call are applied left to right and saved together.
TEST_F(DataSet, SeveralEditsApplyInOrderAndPackedAsciiIsUpperCased) {
  const std::string file = NewDataSet();
  Json out = OkJson({"set", file, "tag=\"tt-7\"", "descriptor=\"Reactor inlet\"",
                     "date=\"2025-02-28\"", "--json"});
  // Tag and descriptor are stored upper-cased, since packed ASCII has no lower-case letters; the
  // descriptor held no value before, hence null.
  EXPECT_EQ(out["changed"]["tag"], Json::parse(R"(["TT-101", "TT-7"])"));
  EXPECT_EQ(out["changed"]["descriptor"], Json::parse(R"([null, "REACTOR INLET"])"));
  EXPECT_EQ(out["changed"]["date"], Json::parse(R"(["2024-01-01", "2025-02-28"])"));
}

// Each case is a refused set that must exit 1, print one error line naming the cause and leave the
// file's bytes unchanged; the last case shows that an accepted edit is dropped too when a later
// one in the same call fails.
TEST_F(DataSet, RefusedEditsLeaveTheFileByteIdentical) {
  struct Case {
    std::vector<std::string> assignments;
    std::string message;
  } cases[] = {
      {{"Value_0=3.0"}, "Value_0 (\"Value Sensor 1\") is read-only"},
      {{"Bias_0=20"}, "20 is out of range (-10.001 to 10.001)"},
      {{"PV_Mode=3"}, "3 is not one of its values (0 PV = SV1, 2 PV = SV1 - SV2"},
      {{"Sensortype_0=1"}, "1 is not one of its values"},       // ohm range not offered with degC
      {{"PV_Mode=\"32\""}, "\"32\" is not one of its values"},  // a text, not the code
      {{"PV_Mode=1.5"}, "expects a whole number, not 1.5"},
      {{"PV_Mode=300"}, "300 does not fit an unsigned 1-byte value"},
      {{"tag=ABCDEFGHI"}, "tag (\"Tag\"): \"ABCDEFGHI\" is longer than 8 characters"},
      {{"tag=\"ABCDEFGHI\""}, "is longer than 8 characters"},
      {{"tag=\"A~B\""}, "'~' cannot be stored in packed ASCII"},
      {{"date=\"2024-02-30\""}, "is not a date"},
      {{"no_such_variable=1"}, "no variable is named no_such_variable"},
      {{"PV_Mode=abc"}, "PV_Mode (\"PV mode\"): \"abc\" is not one of its values (PV = SV1 [0]"},
      {{"Out_Damping=abc"}, "Out_Damping (\"Filter time\"): \"abc\" is not a number"},
      {{"PV_Mode"}, "is not NAME=VALUE"},
      {{"PV_Mode=32", "Bias_0=20"}, "out of range"},  // the first edit is not kept either
  };
  // One file serves all cases, which works only because every refused run leaves it exactly as it
  // was.
  const std::string file = NewDataSet();
  const std::string before = testsupport::ReadFile(file);
  for (const auto& c : cases) {
    std::vector<std::string> args{"set", file};
    args.insert(args.end(), c.assignments.begin(), c.assignments.end());
    auto r = Run(args);
    // The first assignment labels a failure, which is enough to tell the cases apart.
    EXPECT_EQ(r.code, 1) << c.assignments[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.assignments[0] << ": " << r.err;
    // Exactly one newline: the refusal is a single line, with no usage text or trace after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(testsupport::ReadFile(file), before) << c.assignments[0];
  }
  // Refused edits leave no temporary file either.
  EXPECT_EQ(Files(), std::vector<std::string>{"set.json"});
}

TEST_F(DataSet, WriteLockMakesDeviceVariablesReadOnly) {
  const std::string file = NewDataSet();
  // put skips the read-only check, so it can set the offline lock flag directly.
  Ok({"dataset", "put", file, "__QZVsingleStorage_write_protect_offline=1"});
  const std::string before = testsupport::ReadFile(file);
  auto r = Run({"set", file, "PV_Mode=32"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("PV_Mode (\"PV mode\") is read-only"), std::string::npos) << r.err;
  // The refused edit leaves the file as it was, like the other refusals.
  EXPECT_EQ(testsupport::ReadFile(file), before);
  // The offline key code unlocks it again through its post-edit action.
  Ok({"set", file, "__QZVsingleStorage_KeyCode_Edit_offline=738"});
  Ok({"set", file, "PV_Mode=32"});
}

TEST_F(DataSet, RefusedFilesNameTheFileAndThePlace) {
  // Cases are built by text substitution in a freshly made data set, so each one differs from a
  // loadable file in a single place.
  const std::string good = testsupport::ReadFile(NewDataSet());
  // Replaces the first occurrence of `from`; if it is absent, the expectation fails and the text
  // is returned unchanged, so that case loads and fails on its exit code as well.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  struct Case {
    std::string name;
    std::string content;
    std::string message;
  } cases[] = {
      {"broken", "{\n  \"format\": \"hartdd-dataset\",\n  \"version\" 1\n}",
       "broken.json: line 3, column 13: not valid JSON"},
      {"empty", "", "empty.json: line 1, column 1: not valid JSON"},
      {"foreign", R"({"format": "something-else", "values": {}})", "not a hartdd data set"},
      {"list", "[1, 2]", "not a hartdd data set (the top level is not an object)"},
      {"newer", with("\"version\": 1", "\"version\": 2"),
       "newer.json: version: version 2 is not supported"},
      {"other_device", with("\"Brixmoor\"", "\"Someone else\""),
       "other_device.json: device.manufacturer: the data set belongs to \"Someone else\""},
      {"unknown", with("\"tag\":", "\"no_such_variable\":"),
       "unknown.json: values.no_such_variable: no variable of this device is named"},
      {"wrong_type", with("\"PV_Mode\": 0", "\"PV_Mode\": \"zero\""),
       "wrong_type.json: values.PV_Mode: expects a whole number, not a text"},
      {"extra", with("\"values\"", "\"comment\": 1, \"values\""),
       "extra.json: comment: unknown member"},
  };
  for (const auto& c : cases) {
    const std::string file = Path(c.name + ".json");
    testsupport::WriteFile(file, c.content);
    // set, get and put each get the same file; every one must exit 1 with a single line naming the
    // file and the place (line and column, or the member's path) and leave the file as written.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", file, "PV_Mode=32"},
          std::vector<std::string>{"get", file, "PV_Mode"},
          std::vector<std::string>{"dataset", "put", file, "PV_Mode=32"}}) {
      auto r = Run(args);
      EXPECT_EQ(r.code, 1) << c.name;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      // Even put, which writes without the description, must not rewrite a file it could not load.
      EXPECT_EQ(testsupport::ReadFile(file), c.content) << c.name;
    }
  }
  // A file that does not exist fails with "cannot open" rather than a JSON error.
  auto missing = Run({"get", Path("missing.json"), "PV_Mode"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("missing.json: cannot open"), std::string::npos) << missing.err;
}

TEST_F(DataSet, PutWritesWithoutTheDescriptionButKeepsTheFileLoadable) {
  const std::string file = NewDataSet();
  // Out of the enumeration and read-only: put takes it, with no post-edit action.
  Json out = OkJson({"dataset", "put", file, "PV_Mode=3", "Value_0=1000.5", "--json"});
  // Only the two values named appear in "changed", since put runs no post-edit chain.
  EXPECT_EQ(out["changed"], Json::parse(R"({"PV_Mode": [0, 3], "Value_0": [21.5, 1000.5]})"));
  // A value of the wrong type would make a file that does not load: refused.
  const std::string before = testsupport::ReadFile(file);
  // 12 is no date text, and a file holding it would not load, so put refuses it just as set does.
  auto r = Run({"dataset", "put", file, "date=12"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("date: \"12\" is not a date"), std::string::npos) << r.err;
  EXPECT_EQ(testsupport::ReadFile(file), before);
  Json got = OkJson({"get", file, "PV_Mode", "Out_Value", "--json"});
  // After the put, get reads the file back; Out_Value answers null instead of failing.
  EXPECT_EQ(got, Json::parse(R"({"PV_Mode": 3, "Out_Value": null})"));
}

}  // namespace
