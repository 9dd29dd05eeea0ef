// Type descriptions: the code tables, enumerations copied by reference from them, bit items
// with status details, ranges and formats, and fresh descriptions for the arithmetic types.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/texts.h"
#include "support/fixture.h"

namespace {

using host::Ptr;
using host::Variant;

// Builds a Variant holding a 32-bit integer; the cast selects the std::int32_t constructor of
// Variant.
Variant I(int v) { return Variant(static_cast<std::int32_t>(v)); }

// Collects the enumeration values in stored order, so tests can check order as well as contents.
std::vector<std::int32_t> Values(const engine::VariableObj& v) {
  std::vector<std::int32_t> out;
  for (const auto& item : v.typeInfo->enumItems) out.push_back(item->value);
  return out;
}

// Returns the description of the first item with this value, or the text "<missing>" when no item
// has it; tests compare against that text to prove an absence.
std::string DescriptionOf(const engine::VariableObj& v, std::int32_t value) {
  for (const auto& item : v.typeInfo->enumItems) {
    if (item->value == value) return item->description;
  }
  return "<missing>";
}

class VariableTypes : public testsupport::EngineTest {
 protected:
  // The data model of the component under test, used to run the attribute procedure directly.
  host::IDDDataModel& M() { return component_->model(); }
  // Runs the attribute procedure on an object the test keeps.
  void Compute(const std::string& name, const Ptr<engine::VariableObj>& v) {
    // obj shares ownership of the test's object, so the procedure fills that object and the test
    // can inspect it afterwards; an ASSERT here ends only Compute, not the calling test.
    Ptr<host::Variable> obj = v, result;
    ASSERT_EQ(M().ComputeVarAttrs(E().KernelObject(), E().ModelObject(), name, obj, &result),
              host::S_OK);
  }
};

// ---------------------------------------------------------------- code tables

TEST_F(VariableTypes, CodeTablesDefaultToTheirLargestValueAndCarryNoTexts) {
  // Each table with the number of items it must have.
  const std::vector<std::pair<std::string, std::size_t>> tables = {
      {"__QZV__InterfaceVersion", 3},
      {"unique_device_type_code", 3},
      {"rosemount_model_code", 39},
      {"rosemount_analytical_model_code", 8},
      {"kayray_model_code", 3},
      {"micro_motion_model_code", 4},
      {"units_code", 174},
      {"transfer_function_code", 14},
      {"material_code", 47},
      {"alarm_selection_code", 7},
      {"write_protect_code", 6},
      {"company_identification_code", 1},
      {"burst_mode_control_code", 6},
      {"physical_signaling_codes", 5},
      {"flag_assignment", 3},
      {"operating_mode_code", 5},
      {"analog_output_numbers_code", 4}};
  for (const auto& [name, count] : tables) {
    SCOPED_TRACE(name);
    auto v = E().DescribeVariable(name);
    const auto values = Values(*v);
    EXPECT_EQ(values.size(), count);
    // A set of the values with the same size as the count proves there are no duplicate values.
    EXPECT_EQ(std::set<std::int32_t>(values.begin(), values.end()).size(), count);
    EXPECT_EQ(v->typeInfo->typeCode, 4);
    EXPECT_EQ(v->typeInfo->size, 1);
    // The default must equal the largest value in the table, not the first or the last item.
    EXPECT_EQ(v->typeInfo->defaultValue, *std::max_element(values.begin(), values.end()));
    EXPECT_EQ(v->classFlags->SetIndices(), std::vector<int>{12});
    EXPECT_FALSE(v->help.has_value());
    // Of all these tables only __QZV__InterfaceVersion has a label.
    EXPECT_EQ(v->label.has_value(), name == "__QZV__InterfaceVersion");
  }
}

TEST_F(VariableTypes, UnitsAreGroupedByQuantityWithTheSpecialCodesLast) {
  auto v = E().DescribeVariable("units_code");
  const auto values = Values(*v);
  std::set<std::int32_t> expected;
  // The four ranges hold 155 + 10 + 5 + 4 = 174 codes, which matches the count checked in the code
  // table test.
  for (int c = 1; c <= 155; ++c) expected.insert(c);
  for (int c = 160; c <= 169; ++c) expected.insert(c);
  for (int c = 235; c <= 239; ++c) expected.insert(c);
  for (int c = 250; c <= 253; ++c) expected.insert(c);
  EXPECT_EQ(std::set<std::int32_t>(values.begin(), values.end()), expected);

  // Set equality alone allows duplicates; the size check of 174 rules them out.
  ASSERT_EQ(values.size(), 174u);
  // The temperature codes 32 to 35 come first, ahead of code 1, and the special codes 250 to 253
  // close the list.
  EXPECT_EQ(std::vector<std::int32_t>(values.begin(), values.begin() + 5),
            (std::vector<std::int32_t>{32, 33, 34, 35, 1}));
  EXPECT_EQ(std::vector<std::int32_t>(values.end() - 4, values.end()),
            (std::vector<std::int32_t>{250, 251, 252, 253}));
  // Finds where code 36 sits, so the five codes that follow it can be checked as one run.
  const auto mv = std::find(values.begin(), values.end(), 36);
  ASSERT_LE(mv + 5, values.end());
  EXPECT_EQ(std::vector<std::int32_t>(mv, mv + 5),
            (std::vector<std::int32_t>{36, 58, 39, 37, 163}));

  // A unit item to spot check; an empty help means its help text is not compared.
  struct Row {
    std::int32_t value;
    std::string description, help;
  };
  for (const Row& r :
       std::vector<Row>{{32, "degC", "Degrees Celsius"},
                        {35, "Kelvin", "Degrees Kelvin"},
                        {36, "mV", "Millivolts"},
                        {37, "ohm", "Ohms"},
                        {39, "mA", ""},
                        {57, "%", ""},
                        {163, "kO", ""},
                        {145, "inH2O @60DegF", ""},
                        {238, "inH2O @4DegC", ""},
                        {239, "mmH2O @4DegC", ""},
                        {250, "Not used|fr|Non utilisé|de|Nicht verwendet|kt|siyousinai", ""},
                        {251, "None|fr|Néant|de|Kein|kt|nasi", ""},
                        {252, "Unknown|fr|Inconnu|de|Unbekannt|kt|mikakuninn", ""},
                        {253, "Spcl|fr|Spécial|de|Sonder|kt|supesyaru", ""}}) {
    SCOPED_TRACE(r.value);
    // Searches by value, because the list is not ordered by value.
    const auto it = std::find_if(v->typeInfo->enumItems.begin(), v->typeInfo->enumItems.end(),
                                 [&](const auto& item) { return item->value == r.value; });
    ASSERT_NE(it, v->typeInfo->enumItems.end());
    // Rows quoted with their language sections are whole; the others are English sections.
    if (r.description.find('|') != std::string::npos) {
      EXPECT_EQ((*it)->description, r.description);
    } else {
      EXPECT_EQ(engine::Localize((*it)->description, "en"), r.description);
    }
    if (!r.help.empty()) {
      EXPECT_EQ(engine::Localize((*it)->help, "en"), r.help);
    }
    EXPECT_FALSE((*it)->help.empty());  // every unit item is helped by its name
  }
}

// Both tables must be in ascending order of value; value 29 of the materials and 43 of the models
// are absent, and model items describe themselves with their number as text.
TEST_F(VariableTypes, MaterialAndModelTablesAreAscending) {
  for (const std::string name : {"material_code", "rosemount_model_code"}) {
    const auto values = Values(*E().DescribeVariable(name));
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << name;
  }
  auto materials = E().DescribeVariable("material_code");
  EXPECT_EQ(engine::Localize(DescriptionOf(*materials, 0), "en"), "Carbon Steel");
  EXPECT_EQ(engine::Localize(DescriptionOf(*materials, 2), "en"), "316 SST");
  EXPECT_EQ(engine::Localize(DescriptionOf(*materials, 10), "en"), "PTFE");
  EXPECT_EQ(engine::Localize(DescriptionOf(*materials, 239), "en"), "Monel-400");
  EXPECT_EQ(DescriptionOf(*materials, 29), "<missing>");
  auto models = E().DescribeVariable("rosemount_model_code");
  EXPECT_EQ(DescriptionOf(*models, 1), "1");
  EXPECT_EQ(DescriptionOf(*models, 45), "45");
  EXPECT_EQ(DescriptionOf(*models, 43), "<missing>");
}

// ---------------------------------------------------------------- copied descriptions

struct CopyCase {
  // The code table whose item is copied.
  std::string table;
  // Value of the item whose description is compared.
  std::int32_t value;
  // Variables whose enumeration item with this value must carry the table's description.
  std::vector<std::string> followers;
};

// Each case names a table, one of its values, and the variables that must show the same
// description for that value.
const CopyCase kCopyCases[] = {
    {"units_code", 32, {"loc_pv_unit"}},
    {"units_code", 37, {"loc_pv_unit"}},
    {"write_protect_code", 1, {"write_protect", "__QZVsingleStorage_write_protect_offline"}},
    {"company_identification_code", 17, {"manufacturer_id", "private_label_distributor"}},
    {"physical_signaling_codes", 2, {"physical_signaling_code"}},
};

TEST_F(VariableTypes, CopiedDescriptionsComeFromTheCodeTable) {
  for (const auto& c : kCopyCases) {
    // The table's own description is read first and is the reference for every follower.
    const std::string original = DescriptionOf(*E().DescribeVariable(c.table), c.value);
    for (const auto& follower : c.followers) {
      EXPECT_EQ(DescriptionOf(*E().DescribeVariable(follower), c.value), original)
          << follower << " " << c.value;
    }
  }
  EXPECT_EQ(DescriptionOf(*E().DescribeVariable("manufacturer_id"), 17),
            "Brixmoor|kt|.b.Brixmoor.e.");
  EXPECT_EQ(DescriptionOf(*E().DescribeVariable("write_protect"), 0), "No|fr|Non|de|Nein|kt|iie");
}

// Changing the table's item through OverrideVariable must change what each follower reports, so
// followers read the table at description time instead of keeping their own text.
TEST_F(VariableTypes, CopiedDescriptionsFollowADoctoredCodeTable) {
  for (const auto& c : kCopyCases) {
    auto table = E().DescribeVariable(c.table);
    for (auto& item : table->typeInfo->enumItems) {
      if (item->value == c.value) item->description = "changed " + std::to_string(c.value);
    }
    // Replaces the table's description with the edited one for later lookups.
    E().OverrideVariable(c.table, table);
    for (const auto& follower : c.followers) {
      EXPECT_EQ(DescriptionOf(*E().DescribeVariable(follower), c.value),
                "changed " + std::to_string(c.value))
          << follower;
    }
    // Removes the override before the next case, so every case starts from the unedited tables.
    E().ClearLookupOverrides();
  }
  // Bit items read theirs the same way.
  auto flags = E().DescribeVariable("flag_assignment");
  flags->typeInfo->enumItems.at(0)->description = "first flag";
  E().OverrideVariable("flag_assignment", flags);
  auto device = E().DescribeVariable("device_flags");
  ASSERT_EQ(device->typeInfo->bitItems.size(), 3u);
  EXPECT_EQ(device->typeInfo->bitItems[0]->description, "first flag");
  EXPECT_EQ(device->typeInfo->bitItems[1]->description, "Command #39, EEPROM cntrl, required");
}

// Checks that the copied description is fetched through each step of this chain in order.
TEST_F(VariableTypes, CopiedDescriptionsAreReadThroughTheEngineChain) {
  E().Recording().log.clear();
  E().Recording().on = true;
  E().DescribeVariable("manufacturer_id");
  E().Recording().on = false;
  const auto& log = E().Recording().log;
  const std::vector<std::string> chain = {"Kernel.GetVariable(ref(company_identification_code,0))",
                                          "Variable.Entry()",
                                          "ItemEntry.AsVariable()",
                                          "Variable.TypeInfo()",
                                          "TypeInfo.GetEnumItem(17)",
                                          "EnumItem.Description()"};
  // Each search starts at the previous match, so the steps must appear in this order, though other
  // calls may come between them.
  auto at = log.begin();
  for (const auto& step : chain) {
    at = std::find(at, log.end(), step);
    EXPECT_NE(at, log.end()) << step;
  }
}

// ---------------------------------------------------------------- bit items

TEST_F(VariableTypes, StatusBitsCarryTheirStatusDetails) {
  // Eight bit items with a top mask of 128.
  auto device = E().DescribeVariable("device_status");
  ASSERT_EQ(device->typeInfo->bitItems.size(), 8u);
  EXPECT_EQ(device->typeInfo->topMask, 128);
  // Expected details of one bit: its status classes, the kind of its single output status, and
  // that output's first two class flags.
  struct Bit {
    std::int32_t mask;
    std::set<std::int32_t> classes;
    // A negative kind means the bit has no output status.
    int outputKind;  // -1: none
    bool class0, class1;
  };
  // Listed in the order of bitItems, masks 1 to 128.
  const Bit bits[] = {{1, {}, 0, false, true},         {2, {}, 0, false, true},
                      {4, {}, 2, false, true},         {8, {}, 2, true, false},
                      {16, {13}, -1, false, false},    {32, {5}, -1, false, false},
                      {64, {5, 15}, -1, false, false}, {128, {13}, -1, false, false}};
  // Item i is matched with bits[i], so bitItems must be stored in this mask order.
  for (std::size_t i = 0; i < 8; ++i) {
    const auto& item = *device->typeInfo->bitItems[i];
    SCOPED_TRACE(item.mask);
    EXPECT_EQ(item.mask, bits[i].mask);
    EXPECT_EQ(item.help, "");
    // The action reference is marked as set but holds null.
    EXPECT_TRUE(item.actionRefSet);
    EXPECT_EQ(item.actionRef, nullptr);
    ASSERT_TRUE(item.statusInfo);
    // Compared as sets, so the order in which classes were added does not matter.
    EXPECT_EQ(item.statusInfo->statusClasses, bits[i].classes);
    ASSERT_TRUE(item.statusInfo->outputStatuses);
    const auto& outputs = item.statusInfo->outputStatuses->items;
    if (bits[i].outputKind < 0) {
      EXPECT_TRUE(outputs.empty());
    } else {
      ASSERT_EQ(outputs.size(), 1u);
      EXPECT_EQ(outputs[0]->kind, bits[i].outputKind);
      EXPECT_EQ(outputs[0]->classes.at(0), bits[i].class0);
      EXPECT_EQ(outputs[0]->classes.at(1), bits[i].class1);
    }
  }

  // The top mask is 64 while five items are present, and every item has status classes 0 and 9.
  auto comm = E().DescribeVariable("comm_status");
  EXPECT_EQ(comm->typeInfo->topMask, 64);
  ASSERT_EQ(comm->typeInfo->bitItems.size(), 5u);
  for (const auto& item : comm->typeInfo->bitItems) {
    EXPECT_EQ(item->statusInfo->statusClasses, (std::set<std::int32_t>{0, 9}));
  }
  EXPECT_EQ(comm->typeInfo->bitItems[0]->description,
            "Buffer overflow|fr|Débordement tampon|de|Pufferüberlauf|kt|baltufwa- o-ba-huro-");

  // Here the status info is marked as set but holds null for each bit item, unlike device_status.
  auto flags = E().DescribeVariable("device_flags");
  EXPECT_EQ(flags->typeInfo->topMask, 4);
  for (const auto& item : flags->typeInfo->bitItems) {
    EXPECT_TRUE(item->statusInfoSet);
    EXPECT_EQ(item->statusInfo, nullptr);
  }
}

// ---------------------------------------------------------------- diagnostic enumerations

TEST_F(VariableTypes, StatusInformationOfCommand231) {
  // 61 items of size 2; the default 64259 is itself one of the listed values.
  auto v = E().DescribeVariable("StatusInformation_command231");
  const auto values = Values(*v);
  ASSERT_EQ(values.size(), 61u);
  EXPECT_EQ(v->typeInfo->size, 2);
  EXPECT_EQ(v->typeInfo->defaultValue, 64259);
  // The values at positions 0, 1, 30, 31 and 60 pin the stored order.
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 2560);
  EXPECT_EQ(values[30], 53504);
  EXPECT_EQ(values[31], 61955);
  EXPECT_EQ(values[60], 47364);
  // The descriptions are compared verbatim, with both their language sections.
  EXPECT_EQ(DescriptionOf(*v, 2560), "0010-Hardware defective|de|0010-Hardwarefehler");
  EXPECT_EQ(DescriptionOf(*v, 64259),
            "1019-Supply voltage too low|de|1019Versorgungsspannung zu niedrig");
  EXPECT_EQ(DescriptionOf(*v, 63235), "1015-EEprom defectie|de|1015-EEprom defekt");
  EXPECT_EQ(DescriptionOf(*v, 53248),
            "0208-Device preset is processed|de|0209-Werksreset wird durchgeführt");
  EXPECT_EQ(DescriptionOf(*v, 47108),
            "1208-Device preset is processed|de|1208-Werksreset wirt durchgeführt");
  EXPECT_EQ(DescriptionOf(*v, 6660), "1050-Sensor 1 open circuit|de|1050-Sensor 1 Leitungsbruch");
}

// PV_Mode to set, and the English section expected for items 50, 60 and 1063.
struct LetterCase {
  int pvMode;
  std::string item50, item60, item1063;
};

TEST_F(VariableTypes, LastDiagnosticLettersSensorEventsByPvMode) {
  // Modes 0 and 32 swap the letters of the two sensors, so 0 gives F for item 50 and M for item 60
  // and 32 gives the reverse; modes 16 and 64 give F to all three.
  const LetterCase cases[] = {
      {0, "F 0050-Sensor 1 open circuit", "M 0060-Sensor 2 open circuit",
       "M 1063-Outside of sensor 2 range"},
      {32, "M 0050-Sensor 1 open circuit", "F 0060-Sensor 2 open circuit",
       "F 1063-Outside of sensor 2 range"},
      {16, "F 0050-Sensor 1 open circuit", "F 0060-Sensor 2 open circuit",
       "F 1063-Outside of sensor 2 range"},
      {64, "F 0050-Sensor 1 open circuit", "F 0060-Sensor 2 open circuit",
       "F 1063-Outside of sensor 2 range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pvMode);
    E().SetValue("PV_Mode", I(c.pvMode));
    auto v = E().DescribeVariable("Last_Diagnostic1");
    const auto values = Values(*v);
    // The count, the default and the last sixteen values stay the same whatever PV_Mode is.
    ASSERT_EQ(values.size(), 59u);
    EXPECT_EQ(v->typeInfo->defaultValue, 1209);
    EXPECT_EQ(std::vector<std::int32_t>(values.end() - 16, values.end()),
              (std::vector<std::int32_t>{50, 51, 52, 53, 60, 61, 62, 63, 1050, 1051, 1052, 1053,
                                         1060, 1061, 1062, 1063}));
    // Takes the text before "|de|"; a description without that section comes back whole, since
    // find then returns npos.
    const auto english = [&](std::int32_t value) {
      const std::string d = DescriptionOf(*v, value);
      return d.substr(0, d.find("|de|"));
    };
    EXPECT_EQ(english(50), c.item50);
    EXPECT_EQ(english(60), c.item60);
    EXPECT_EQ(english(1063), c.item1063);
    // The German section starts with the same seven characters as the English one, so for PV_Mode
    // 0 it is "|de|M 0060-Sensor 2 Leitungsbruch".
    EXPECT_EQ(DescriptionOf(*v, 60).substr(DescriptionOf(*v, 60).find("|de|")),
              "|de|" + c.item60.substr(0, 7) + "Sensor 2 Leitungsbruch");
  }
  // PV_Mode is still 64 from the last case; these items are checked in that state only.
  auto v = E().DescribeVariable("Last_Diagnostic1");
  EXPECT_EQ(DescriptionOf(*v, 106), "C 0106-Up/download active|de|C 0106-Up-/Download aktiv");
  EXPECT_EQ(DescriptionOf(*v, 1203).substr(0, 7), "S 1203-");
  // Value 208 must not be in the list.
  EXPECT_EQ(DescriptionOf(*v, 208), "<missing>");
}

// ---------------------------------------------------------------- arithmetic types

TEST_F(VariableTypes, RangesAndFormats) {
  auto preambles = E().DescribeVariable("request_preambles");
  // Only index 0 of each range list is checked.
  EXPECT_EQ(preambles->typeInfo->minValues.at(0), I(2));
  EXPECT_EQ(preambles->typeInfo->maxValues.at(0), I(20));
  auto revision = E().DescribeVariable("universal_revision");
  // universal_revision has a maximum but no minimum at all.
  EXPECT_TRUE(revision->typeInfo->minValues.empty());
  EXPECT_EQ(revision->typeInfo->maxValues.at(0), I(253));
  auto assembly = E().DescribeVariable("final_assembly_number");
  EXPECT_EQ(assembly->typeInfo->displayFormat, "%G");
  EXPECT_EQ(assembly->typeInfo->editFormat, "8u");
  EXPECT_EQ(assembly->typeInfo->size, 3);
  // 16777215 is 256³ − 1, the largest unsigned value of the 3 bytes given by the size above.
  EXPECT_EQ(assembly->typeInfo->maxValues.at(0), I(16777215));
  EXPECT_EQ(E().DescribeVariable("variable_array_index_write")->typeInfo->minValues.at(0), I(17));
  EXPECT_EQ(E().DescribeVariable("variable_array_index_read")->typeInfo->minValues.at(0), I(0));
  auto serial = E().DescribeVariable("loc_pv_serial_number");
  EXPECT_EQ(serial->typeInfo->displayFormat, "7d");
  EXPECT_EQ(serial->typeInfo->editFormat, "%G");
  // Compared as a Variant holding the 32-bit integer 1.
  EXPECT_EQ(serial->typeInfo->scalingFactor, I(1));
  EXPECT_EQ(serial->typeInfo->arithmeticFlag, 0);
}

TEST_F(VariableTypes, DriftAlertRangeFollowsThePvUnit) {
  // Codes 33 and 34 give the wider range; 32, 35 and 0 all give the narrower one, so any code
  // other than 33 or 34 falls back to it.
  const std::vector<std::pair<int, std::pair<double, double>>> cases = {{33, {0.179, 1798.201}},
                                                                        {34, {0.179, 1798.201}},
                                                                        {32, {0.099, 999.001}},
                                                                        {35, {0.099, 999.001}},
                                                                        {0, {0.099, 999.001}}};
  for (const auto& [unit, range] : cases) {
    SCOPED_TRACE(unit);
    E().SetValue("PV_Unit", I(unit));
    auto v = E().DescribeVariable("Drift_Alert_Value");
    EXPECT_EQ(v->typeInfo->minValues.at(0), Variant(range.first));
    EXPECT_EQ(v->typeInfo->maxValues.at(0), Variant(range.second));
    EXPECT_EQ(v->typeInfo->displayFormat, ".2f");
    EXPECT_EQ(v->typeInfo->editFormat, ".2f");
  }
}

// The engine may keep one object per variable: floating-point and signed variables then get a
// new type description at every call, so nothing of an earlier call survives.
TEST_F(VariableTypes, ArithmeticTypesGetAFreshDescriptionEveryCall) {
  // An object the test keeps across calls.
  auto v = std::make_shared<engine::VariableObj>(nullptr, nullptr);
  E().SetValue("PV_Unit", I(33));
  Compute("Drift_Alert_Value", v);
  // Keeps the first description so it can be compared after the next call.
  const auto first = v->typeInfo;
  EXPECT_EQ(first->maxValues.at(0), Variant(1798.201));
  E().SetValue("PV_Unit", I(32));
  Compute("Drift_Alert_Value", v);
  // A new description object after the PV_Unit change, not the same one updated in place.
  EXPECT_NE(v->typeInfo, first);
  EXPECT_EQ(v->typeInfo->maxValues.at(0), Variant(999.001));
  EXPECT_EQ(first->maxValues.at(0), Variant(1798.201));  // the old one was replaced, not edited

  // A float with no range drops one it was handed.
  v->typeInfo->minValues[0] = I(-5);
  Compute("Temperature_Threshold", v);
  // After the call the minimum list of the same object is empty.
  EXPECT_TRUE(v->typeInfo->minValues.empty());

  // A signed integer variable gets a new description object at every call, just like the float.
  auto s = std::make_shared<engine::VariableObj>(nullptr, nullptr);
  Compute("__QZV__INVOKEFUNCTIONID", s);
  const auto signedFirst = s->typeInfo;
  Compute("__QZV__INVOKEFUNCTIONID", s);
  EXPECT_NE(s->typeInfo, signedFirst);
  EXPECT_EQ(s->typeInfo->typeCode, 2);
  EXPECT_EQ(s->typeInfo->size, 1);

  // Other types keep the description they have; items added again replace their earlier
  // selves.
  auto e = std::make_shared<engine::VariableObj>(nullptr, nullptr);
  Compute("Decimal_Places", e);
  const auto enumFirst = e->typeInfo;
  Compute("Decimal_Places", e);
  // The enumeration keeps its description object across calls.
  EXPECT_EQ(e->typeInfo, enumFirst);
  // Exactly 0, 1 and 2 after the second call; items added again replace the earlier ones instead
  // of adding a second set of three.
  EXPECT_EQ(Values(*e), (std::vector<std::int32_t>{0, 1, 2}));
}

}  // namespace
