// hartdd items, describe and info through the built binary and component.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "cli/cli_support.h"

namespace {

using clitest::CliTest;
using Json = nlohmann::ordered_json;

// Helpers for describe --json, which prints an array holding one entry per item named.
class Describe : public CliTest {
 protected:
  // Prepends "describe --json", expects exactly one entry and returns it; on an empty array it
  // returns a null Json, so the caller's checks fail instead of indexing past the end.
  Json One(const std::vector<std::string>& args) {
    std::vector<std::string> all{"describe", "--json"};
    all.insert(all.end(), args.begin(), args.end());
    Json j = OkJson(all);
    EXPECT_TRUE(j.is_array());
    EXPECT_EQ(j.size(), 1u);
    return j.empty() ? Json() : j[0];
  }
  // Json is ordered_json, so the keys come in output order and a comparison with them checks the
  // order of members as well.
  static std::vector<std::string> Keys(const Json& j) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
  }
};

TEST_F(Describe, VariableFollowsTheValuesGiven) {
  // Offline, the sensor-1 types follow the PV unit: ohm offers the two ohm ranges only.
  Json ohm = One({"Sensortype_0", "--set", "PV_Unit=37", "--set", "PV_Mode=0", "--online", "0"});
  // The full key list in order: a member added, dropped or moved in the output fails here.
  EXPECT_EQ(Keys(ohm), (std::vector<std::string>{"name", "kind", "valid", "label", "help",
                                                 "classes", "classNames", "handling", "type",
                                                 "unit", "postEdit", "postRead"}));
  EXPECT_EQ(ohm["kind"], "variable");
  EXPECT_EQ(ohm["classes"], Json::parse("[8]"));
  EXPECT_EQ(ohm["handling"], Json::parse(R"({"read": true, "write": true})"));
  EXPECT_EQ(ohm["type"]["code"], 4);
  EXPECT_EQ(ohm["type"]["size"], 1);
  // A one-byte enumeration has no minimum, so min prints as null.
  EXPECT_TRUE(ohm["type"]["min"].is_null());
  std::vector<int> values;
  for (const auto& e : ohm["type"]["enum"]) values.push_back(e["value"].get<int>());
  EXPECT_EQ(values, (std::vector<int>{1, 2}));
  // Offline the post-edit list holds five actions, the first fitting PV_Mode to the sensor types.
  EXPECT_EQ(ohm["postEdit"].size(), 5u) << "offline edit gate open";
  EXPECT_EQ(ohm["postEdit"][0], "post_edit_fit_pv_mode_to_sensortypes_offline");
  EXPECT_TRUE(ohm["postRead"].is_null());

  // Online the gate is shut and a write-protected device locks the variable.
  Json online = One({"Sensortype_0", "--online", "1", "--set", "write_protect=1"});
  EXPECT_EQ(online["postEdit"], Json::array());
  EXPECT_EQ(online["handling"]["write"], false);
}

TEST_F(Describe, FloatWithRangeAndUnit) {
  // For a float the size is null and the type code is 0; with unit_0=33 the range becomes ±18.001
  // and the unit is a single '|'-separated string.
  Json bias = One({"Bias_0", "--set", "unit_0=33"});
  EXPECT_EQ(bias["type"]["code"], 0);
  EXPECT_TRUE(bias["type"]["size"].is_null());
  EXPECT_EQ(bias["type"]["displayFormat"], ".2f");
  // The bounds are computed floats, so they are compared within 1e-4.
  EXPECT_NEAR(bias["type"]["min"].get<double>(), -18.001, 1e-4);
  EXPECT_NEAR(bias["type"]["max"].get<double>(), 18.001, 1e-4);
  EXPECT_EQ(bias["unit"], "degF|fr|°F|de|°F|kt|.b.degF.e.");
}

TEST_F(Describe, CommandMenuMethodRelationArrayCollection) {
  Json cmd = One({"read_unique_identifier"});
  EXPECT_EQ(cmd["kind"], "command");
  EXPECT_EQ(cmd["number"], 0);
  ASSERT_EQ(cmd["transactions"].size(), 1u);
  const Json& reply = cmd["transactions"][0]["reply"];
  ASSERT_GE(reply.size(), 5u);
  // A reply entry of kind 1 references a variable with its mask and flags; one of kind 0 holds
  // only a constant.
  EXPECT_EQ(reply[0],
            Json::parse(
                R"({"kind":1,"ref":"response_code","mask":0,"indexFlag":false,"infoFlag":false})"));
  EXPECT_EQ(reply[2], Json::parse(R"({"kind":0,"constant":254})"));
  EXPECT_EQ(reply[4]["ref"], "device_type");
  EXPECT_TRUE(cmd["responseCodes"].is_array());
  ASSERT_FALSE(cmd["responseCodes"].empty());
  EXPECT_EQ(Keys(cmd["responseCodes"][0]),
            (std::vector<std::string>{"value", "type", "description", "help"}));
  EXPECT_EQ(cmd["diagnostics"], Json::array());

  Json menu = One({"HEADER"});
  EXPECT_EQ(menu["label"], "KTR510");
  EXPECT_EQ(menu["items"], Json::parse(R"([{"ref":"KeyCode_Edit","refKind":0,"readOnly":false},
                                            {"ref":"loc_ne107","refKind":0,"readOnly":false}])"));

  // post_read_Channels has label and help set to empty texts, while post_edit_Channels_LOCAL has
  // none and prints null, so the output keeps an empty text apart from an absent one.
  Json method = One({"post_read_Channels"});
  EXPECT_EQ(method["label"], "");
  EXPECT_EQ(method["help"], "");
  EXPECT_EQ(method["flags"], Json::parse("[8]"));
  EXPECT_EQ(method["valid"], true);
  Json untouched = One({"post_edit_Channels_LOCAL"});
  EXPECT_TRUE(untouched["label"].is_null());
  EXPECT_TRUE(untouched["help"].is_null());
  EXPECT_EQ(untouched["flags"], Json::array());

  Json relation = One({"function_mode_refresh"});
  // A relation prints just its name, kind and its two sides.
  EXPECT_EQ(Keys(relation), (std::vector<std::string>{"name", "kind", "left", "right"}));
  EXPECT_FALSE(relation["left"].empty());
  EXPECT_FALSE(relation["right"].empty());

  Json array = One({"variable_array_val_read"});
  ASSERT_FALSE(array["elements"].empty());
  EXPECT_EQ(Keys(array["elements"][0]),
            (std::vector<std::string>{"index", "ref", "refKind", "description", "help"}));

  // Collection members are looked up by name, not by position.
  Json collection = One({"DTMData"});
  std::vector<std::string> members;
  for (const auto& m : collection["members"]) members.push_back(m["name"]);
  EXPECT_NE(std::find(members.begin(), members.end(), "TAG"), members.end());
  EXPECT_NE(std::find(members.begin(), members.end(), "ADDRESSNr"), members.end());
}

TEST_F(Describe, OrderAllKindAndTrace) {
  // Named items come back in the order given on the command line, not in registration order.
  Json two = OkJson({"describe", "--json", "PV_Unit", "HEADER"});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]["name"], "PV_Unit");
  EXPECT_EQ(two[1]["name"], "HEADER");

  Json menus = OkJson({"describe", "--json", "--all", "--kind", "menu"});
  EXPECT_EQ(menus.size(), 31u);
  EXPECT_EQ(menus[0]["name"], "__QZV__connection_menu");

  // --trace adds the builder calls that made the item, beginning with its label; the text form
  // prints them as well.
  Json traced = One({"HEADER", "--trace"});
  ASSERT_TRUE(traced["trace"].is_array());
  ASSERT_FALSE(traced["trace"].empty());
  EXPECT_EQ(traced["trace"][0], "Menu.SetLabel(\"KTR510\")");

  const auto text = Ok({"describe", "HEADER", "--trace"});
  EXPECT_NE(text.find("MenuItem.SetRef(ref(KeyCode_Edit,0))"), std::string::npos) << text;
}

// Each mistake exits non-zero with one line; name lookup is case-sensitive, so lower-case
// sensortype_0 is not found.
TEST_F(Describe, MistakesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"describe", "NoSuchItem"}, "no item is named NoSuchItem"},
      {{"describe", "HEADER", "--kind", "variable"}, "no variable is named HEADER"},
      {{"describe", "sensortype_0"}, "no item is named sensortype_0"},
      {{"describe", "PV_Mode", "--set", "nope=1"}, "no variable is named nope"},
      {{"describe", "PV_Mode", "--set", "PV_Mode=abc"}, "\"abc\" is not one of its values"},
      {{"describe"}, "name an item, or give --all"},
  };
  for (const auto& c : cases) {
    auto r = Run(c.args);
    EXPECT_NE(r.code, 0) << c.args[1];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// items lists every item in the order the description registers them; the counts and the first and
// last entries pin that order.
TEST_F(Describe, ItemsInRegistrationOrder) {
  Json all = OkJson({"items", "--json"});
  ASSERT_EQ(all.size(), 280u);
  EXPECT_EQ(all[0], Json::parse(R"({"name":"__QZV__InterfaceVersion","kind":"variable"})"));
  Json methods = OkJson({"items", "--json", "--kind", "method"});
  ASSERT_EQ(methods.size(), 28u);
  EXPECT_EQ(methods[0]["name"], "read_certificates");
  EXPECT_EQ(methods[27]["name"], "HO_Method_ResetConfigChanged_1");
}

TEST_F(Describe, InfoAnswersAndIcons) {
  Json info = OkJson({"info", "--json"});
  EXPECT_EQ(info["ManufacturerName"], "Brixmoor");
  EXPECT_EQ(info["GetLocalVersion"], " 1.4.188.39");
  EXPECT_EQ(info["StdMenuEntry"]["1"], "upload_variables");
  EXPECT_EQ(info["StdMenuEntry"]["7"], "");
  EXPECT_EQ(info["DeviceIcon"]["width"], 48);
  EXPECT_FALSE(info["loadedFrom"].get<std::string>().empty());

  const std::string icons = Path("icons");
  Ok({"info", "--icons", icons});
  for (const auto& [file, size] :
       {std::pair<std::string, int>{"manufacturer-icon.png", 32}, {"device-icon.png", 48}}) {
    const std::string png = testsupport::ReadFile(icons + "/" + file);
    // More than 33 bytes: an 8-byte signature plus a full IHDR chunk (4 length + 4 type + 13 data
    // + 4 CRC) already makes 33.
    ASSERT_GT(png.size(), 33u) << file;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // Reads a big-endian 32-bit value; IHDR holds the width at byte 16 and the height at byte 20,
    // both equal to the icon's size, 32 or 48.
    auto be32 = [&](std::size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) |
             (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) |
             static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), size) << file;
    EXPECT_EQ(be32(20), size) << file;
  }
}

// register adds an entry to the file named by HARTDD_REGISTRY and unregister removes it; the
// variable points into the test folder and is restored afterwards.
TEST_F(Describe, RegisterThenUnregister) {
  const std::string registry = Path("registry");
  const char* old = std::getenv("HARTDD_REGISTRY");
  const std::string saved = old ? old : "";
  ::setenv("HARTDD_REGISTRY", registry.c_str(), 1);
  Ok({"register"});
  const std::string text = testsupport::ReadFile(registry);
  Ok({"unregister"});
  const std::string after = testsupport::ReadFile(registry);
  // The variable is restored before the expectations run, so a failing check leaves the
  // environment as it was.
  if (old) {
    ::setenv("HARTDD_REGISTRY", saved.c_str(), 1);
  } else {
    ::unsetenv("HARTDD_REGISTRY");
  }
  EXPECT_NE(text.find("QZVQMV_H11ca0102.DDDataModel"), std::string::npos);
  EXPECT_EQ(after.find("QZVQMV_H11ca0102"), std::string::npos);
}

}  // namespace
