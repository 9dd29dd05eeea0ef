// hartdd tree: the menu tree with live conditions, values, units, languages and read-only marks.
#include <gtest/gtest.h>

#include "cli/cli_support.h"

namespace {

using clitest::CliTest;
using Json = nlohmann::ordered_json;

// The item of a tree node by name, or null.
const Json* Child(const Json& node, const std::string& name) {
  // Only direct children are searched, not deeper levels.
  for (const auto& c : node["items"]) {
    if (c["name"] == name) return &c;
  }
  return nullptr;
}

class Tree : public CliTest {};

TEST_F(Tree, OfflineTreeFollowsTheDataSet) {
  const std::string file = NewDataSet();
  // The offline root menu is shown, with its items chosen by the data set's values.
  Json root = OkJson({"tree", "--dataset", file, "--json"});
  EXPECT_EQ(root["name"], "root_menu_OFFLINE");
  EXPECT_EQ(root["label"], "KTR520");
  // Sensor2 is present because the factory data set has two sensors, while online-only menus such
  // as Measured_Values are absent.
  ASSERT_NE(Child(root, "Sensor2"), nullptr) << "two sensors in the data set";
  EXPECT_EQ(Child(root, "Measured_Values"), nullptr);
  const Json* sensor1 = Child(root, "Sensor1");
  ASSERT_NE(sensor1, nullptr);
  EXPECT_EQ((*sensor1)["label"], "Sensor 1");
  const Json* type = Child(*sensor1, "Sensortype_0");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ((*type)["value"], 12);
  // "shown" combines the label of the enumerated value with its raw value in brackets.
  EXPECT_EQ((*type)["shown"], "Pt100  IEC 751 (a=0.00385) [12]");
  EXPECT_EQ((*type)["readOnly"], false);
  const Json* value = Child(*sensor1, "Value_0");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ((*value)["shown"], "21.50 degC");
  // A measured value is read-only in the tree.
  EXPECT_EQ((*value)["readOnly"], true);

  // Function_Mode=0 switches the data set to one sensor, which hides Sensor2 in the next tree.
  Ok({"dataset", "put", file, "Function_Mode=0"});
  Json single = OkJson({"tree", "--dataset", file, "--json"});
  EXPECT_EQ(Child(single, "Sensor2"), nullptr);
}

TEST_F(Tree, LanguagesAndTextOutput) {
  const std::string file = NewDataSet();
  // Naming a menu shows only that subtree.
  Json de = OkJson({"tree", "Standard_Setup", "--dataset", file, "--lang", "de", "--json"});
  EXPECT_EQ(de["label"], "Standardeinstellung");
  const Json* pvMode = Child(de, "PV_Mode");
  ASSERT_NE(pvMode, nullptr);
  EXPECT_EQ((*pvMode)["label"], "PV Modus");
  // French falls back to English where the text has no French section.
  Json fr = OkJson({"tree", "Standard_Setup", "--dataset", file, "--lang", "fr", "--json"});
  // French has no text for this menu, so the English label is shown.
  EXPECT_EQ(fr["label"], "Standard set-up");

  const std::string text = Ok({"tree", "--dataset", file});
  // The text form starts with the root label and its menu name in brackets, and draws children
  // with box-drawing characters.
  EXPECT_EQ(text.rfind("KTR520  [root_menu_OFFLINE]\n", 0), 0u) << text;
  EXPECT_NE(text.find("├─ Sensor 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Value Sensor 1: 21.50 degC  (read-only)"), std::string::npos) << text;
}

TEST_F(Tree, OnlineRootAndUnknownMenu) {
  // --online 1 selects the online root menu.
  Json online = OkJson({"tree", "--online", "1", "--json"});
  EXPECT_EQ(online["name"], "root_menu_ONLINE");
  EXPECT_NE(Child(online, "Measured_Values"), nullptr);
  const Json* diagnosis = Child(online, "Diagnosis");
  ASSERT_NE(diagnosis, nullptr);
  const Json* reset = Child(*diagnosis, "ST_Method_ResetLastDiagnostic");
  // The reset methods are offered only in the online tree.
  ASSERT_NE(reset, nullptr) << "online, the reset methods are offered";
  EXPECT_EQ((*reset)["kind"], "method");
  EXPECT_EQ((*reset)["label"], "Last diagnostics reset");

  // A name that exists but is not a menu is refused with exit code 1.
  auto r = Run({"tree", "PV_Mode"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no menu is named PV_Mode"), std::string::npos) << r.err;
}

}  // namespace
