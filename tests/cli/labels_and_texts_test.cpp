// hartdd speaking in labels and texts: values typed as enumeration texts and bare texts, shown
// with their texts and codes, labels with the item names after them, items searched by text.
#include <gtest/gtest.h>

#include "cli/cli_support.h"

namespace {

using clitest::CliTest;
using Json = nlohmann::ordered_json;

class LabelsAndTexts : public CliTest {};

// Each value is typed as a text in any case: "tc type k" picks the item shown as TC Type K
// (NiCr-Ni) IEC60584 [137], and the free text comes back uppercased. Each change line reads label,
// name in brackets, old value, arrow, new value.
TEST_F(LabelsAndTexts, SetTakesTextsAndShowsTheChangesByLabelAndText) {
  const std::string file = NewDataSet();
  const std::string out =
      Ok({"set", file, "Sensortype_0=tc type k", "descriptor=Reactor inlet", "date=2025-02-28"});
  EXPECT_NE(out.find("Sensor type S1 [Sensortype_0]: Pt100  IEC 751 (a=0.00385) [12] → TC Type K "
                     "(NiCr-Ni) IEC60584 [137]\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Descriptor [descriptor]: (no value) → \"REACTOR INLET\"\n"),
            std::string::npos)
      << out;
  // In JSON an enumeration comes back as its code (137), not its text, while the descriptor and
  // the date stay strings.
  Json got = OkJson({"get", file, "Sensortype_0", "descriptor", "date", "--json"});
  EXPECT_EQ(got, Json::parse(R"({"Sensortype_0": 137, "descriptor": "REACTOR INLET",
                                 "date": "2025-02-28"})"));

  // A text that fits several items is refused with them, and the file stays as it was.
  const std::string before = testsupport::ReadFile(file);
  // "Pt100" matches the start of more than one item text, so the value is ambiguous and set exits
  // with 1.
  auto r = Run({"set", file, "Sensortype_0=Pt100"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("\"Pt100\" fits several values: Pt100  IEC 751 (a=0.00385) [12], "),
            std::string::npos)
      << r.err;
  // Counting newlines pins the refusal to one line, so the candidate items are listed on that same
  // line.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // The file's bytes before and after must match, so the refused set wrote nothing.
  EXPECT_EQ(testsupport::ReadFile(file), before);
}

TEST_F(LabelsAndTexts, GetTreeAndDescribeShowLabelsNamesAndTexts) {
  const std::string file = NewDataSet();
  // The sensor units offer no item while their sensors make the PV: the unit still shows.
  Ok({"dataset", "put", file, "PV_Mode=pv = sv2 (or", "pv_mode_old=64"});
  // Lines come in the order the names were asked: an enumeration as text plus [code], a string
  // quoted, a number with its unit.
  const std::string got = Ok({"get", file, "PV_Mode", "unit_0", "tag", "Out_Range_High"});
  EXPECT_EQ(got,
            "PV mode [PV_Mode]: PV = SV2 (OR SV1) [64]\n"
            "Measuring unit S1 [unit_0]: degC [32]\n"
            "Tag [tag]: \"TT-101\"\n"
            "PV upper range value [Out_Range_High]: 100.00 degC\n");

  // In German, the label and the unit (°C rather than degC) are translated, and the read-only mark
  // is "(nur lesbar)", placed before the bracketed name.
  const std::string tree = Ok({"tree", "Sensor1", "--dataset", file, "--lang", "de"});
  EXPECT_NE(tree.find("├─ Einheit Sensor 1: °C [32]  (nur lesbar)  [unit_0]\n"), std::string::npos)
      << tree;
  Json json = OkJson({"tree", "Sensor1", "--dataset", file, "--json"});
  // items[1] relies on unit_0 being the second entry of the Sensor1 menu.
  const Json& unit = json["items"][1];
  EXPECT_EQ(unit["name"], "unit_0");
  EXPECT_EQ(unit["label"], "Measuring unit S1");
  // "shown" holds the same text and code as the plain output, in English because no --lang is
  // given.
  EXPECT_EQ(unit["shown"], "degC [32]");

  const std::string described = Ok({"describe", "Sensortype_0", "--dataset", file});
  // Each expected line is searched for on its own, so describe's line order is not pinned.
  for (const char* line : {"  value: Pt100  IEC 751 (a=0.00385) [12]\n", "  classes: DEVICE\n",
                           "  handling: read and write\n", "    code: 4 (enumerated)\n"}) {
    EXPECT_NE(described.find(line), std::string::npos) << line << described;
  }
  Json d = OkJson({"describe", "Sensortype_0", "--dataset", file, "--json"});
  // The raw class number stays in "classes" and its readable name is in "classNames", so both are
  // checked.
  EXPECT_EQ(d[0]["classes"], Json::parse("[8]")) << "the JSON keeps its fields";
  EXPECT_EQ(d[0]["classNames"], Json::parse(R"(["DEVICE"])"));
  EXPECT_EQ(d[0]["type"]["code"], 4);
  EXPECT_EQ(d[0]["type"]["codeName"], "enumerated");
}

TEST_F(LabelsAndTexts, ItemsShowLabelsAndSearchEveryLanguage) {
  // The search ignores case: "FILTER TIME" finds the label "Filter time". Each result line is the
  // kind, a tab, the label and the name in brackets.
  const std::string damping = Ok({"items", "--grep", "FILTER TIME"});
  EXPECT_EQ(damping, "variable\tFilter time [Out_Damping]\n");
  // German label, English help, a name: each finds its item.
  struct Case {
    std::string grep, line;
  } cases[] = {
      {"Sensortyp Sensor 2", "variable\tSensor 2 type [Sensortype_1]\n"},
      {"can only be changed, if PV=SV2", "variable\tMeasuring unit S1 [unit_0]\n"},
      {"Out_Damp", "variable\tFilter time [Out_Damping]\n"},
  };
  // Only containment is checked, because a search may match more items than the one expected.
  for (const auto& c : cases) {
    const std::string out = Ok({"items", "--grep", c.grep});
    EXPECT_NE(out.find(c.line), std::string::npos) << c.grep << ": " << out;
  }
  const std::string german = Ok({"items", "--grep", "Einheit Sensor", "--lang", "de"});
  // With --lang de, both sensor units match, are shown under their German labels and appear in
  // this order.
  EXPECT_EQ(german,
            "variable\tEinheit Sensor 1 [unit_0]\n"
            "variable\tEinheit Sensor 2 [Unit_1]\n");
  // A search that matches nothing gives empty output rather than a refusal.
  EXPECT_EQ(Ok({"items", "--grep", "no such text anywhere"}), "");
  Json methods = OkJson({"items", "--kind", "method", "--grep", "reset", "--json"});
  // Without this assertion an empty result would let the kind check below pass without testing
  // anything.
  ASSERT_FALSE(methods.empty());
  for (const auto& m : methods) EXPECT_EQ(m["kind"], "method");
}

}  // namespace
