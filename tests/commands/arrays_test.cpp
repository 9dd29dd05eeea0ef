// Arrays and collections as the engine receives them: the parameter arrays of the device's
// general parameter access, dynamic_variables, and the collections of the dynamic variables.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "commands/fixture.h"

namespace {

using ktr_test::EngineTest;
using Strings = std::vector<std::string>;

using ArraysTest = EngineTest;

// index -> referenced name, failing on a non-variable reference, a description or a help, or a
// descending index.
std::map<int, std::string> ParameterArray(engine::Engine& e, const std::string& name) {
  // DescribeArray hands back an object even for a name that is not a registered array; in that
  // case its element list is null, as RegisteredInOrderAndNotCrossed checks.
  auto array = e.DescribeArray(name);
  std::map<int, std::string> out;
  // With no element list there is nothing to check, so a failure is recorded and an empty map is
  // returned. The caller's size checks then fail instead of this helper reading through a null
  // list.
  if (!array->elements) {
    ADD_FAILURE() << name << ": no elements";
    return out;
  }
  // Starting at -1 lets index 0 pass the first strictly-greater check. Every later element must
  // exceed the one before it, so a repeated index fails as well as a descending one.
  int last = -1;
  for (const auto& el : array->elements->items) {
    EXPECT_GT(el->index, last) << name;
    last = el->index;
    // Kind 0 is what this file expects of a variable reference. A null ref fails here but is still
    // stored below as "", so the index keeps its place in the map.
    EXPECT_TRUE(el->ref && el->ref->Kind() == 0) << name << "[" << el->index << "]";
    EXPECT_EQ(el->description, "") << name << "[" << el->index << "]";
    EXPECT_EQ(el->help, "") << name << "[" << el->index << "]";
    // Keying by index would let a duplicate overwrite an earlier entry, but the ascending check
    // above has already reported it.
    out[el->index] = el->ref ? el->ref->Name() : "";
  }
  return out;
}

// Cross-checks the four parameter arrays against each other, by index and by the variable each
// index names.
TEST_F(ArraysTest, ParameterArraysAgreeWithOneAnother) {
  const auto valRead = ParameterArray(E(), "variable_array_val_read");
  const auto unitRead = ParameterArray(E(), "variable_array_unit_read");
  const auto valWrite = ParameterArray(E(), "variable_array_val_write");
  const auto unitWrite = ParameterArray(E(), "variable_array_unit_write");
  // The read-unit array has one entry more than the read-value array; the checks below show which
  // index that is.
  EXPECT_EQ(valRead.size(), 88u);
  EXPECT_EQ(unitRead.size(), 89u);
  EXPECT_EQ(valWrite.size(), 70u);
  EXPECT_EQ(unitWrite.size(), 70u);

  // The unit array of reading covers every parameter, and has 144 beyond the values.
  for (const auto& [index, variable] : valRead) EXPECT_TRUE(unitRead.count(index)) << index;
  // All 88 value indices appear in the 89-entry unit array, and 144 is one more index outside
  // them. So the unit array's keys are exactly the value keys plus 144.
  EXPECT_FALSE(valRead.count(144));
  EXPECT_EQ(unitRead.at(144), "nul_unit");
  // rbegin on a std::map yields the largest key, so 247 must be the highest index of the read-unit
  // array.
  EXPECT_EQ(unitRead.rbegin()->first, 247);
  EXPECT_EQ(unitRead.rbegin()->second, "nul_unit");

  // Writable parameters are written as they are read, with a unit of their own.
  std::set<int> unitDiffers;
  // Each writable index must also be readable, must name the same variable, and must have a write
  // unit. The ASSERTs stop the test before the .at calls could throw on a missing key.
  for (const auto& [index, variable] : valWrite) {
    ASSERT_TRUE(valRead.count(index)) << index;
    EXPECT_EQ(variable, valRead.at(index)) << index;
    ASSERT_TRUE(unitWrite.count(index)) << index;
    if (unitWrite.at(index) != unitRead.at(index)) unitDiffers.insert(index);
  }
  // This is the reverse containment. Together with both sizes being 70, it makes the key sets of
  // the two write arrays identical.
  for (const auto& [index, unit] : unitWrite) EXPECT_TRUE(valWrite.count(index)) << index;
  // Comparing against the whole set also catches any extra index whose write unit departs from its
  // read unit, not only the three expected ones.
  EXPECT_EQ(unitDiffers, (std::set<int>{19, 48, 64}));
  EXPECT_EQ(unitWrite.at(19), "PV_Unit");
  EXPECT_EQ(unitWrite.at(48), "unit_0");
  EXPECT_EQ(unitWrite.at(64), "Unit_1");

  // begin gives the smallest key, so 17 is the lowest writable index.
  EXPECT_EQ(valWrite.begin()->first, 17);
  EXPECT_EQ(valWrite.begin()->second, "Function_Mode");
}

// A sample of the map, one row per range of parameters.
TEST_F(ArraysTest, ParameterMapRows) {
  // A row holds the variable an index names in the read-value array and the unit it names in each
  // unit array.
  struct Row {
    int index;
    std::string value, readUnit, writeUnit;  // writeUnit "": not writable
  };
  const std::vector<Row> rows = {
      {0, "Out_Value", "PV_Unit", ""},
      {7, "RJ_Value", "rj_unit", ""},
      {16, "Channels", "nul_unit", ""},
      {18, "PV_Mode", "nul_unit", "nul_unit"},
      {21, "Out_Range_High", "PV_Unit", "PV_Unit"},
      {39, "Drift_Underusage", "nul_unit", "nul_unit"},
      {54, "unit_0", "unit_0", "unit_0"},
      {69, "Bias_1", "Unit_1", "Unit_1"},
      {81, "Display_PV_Text", "nul_unit", "nul_unit"},
      {103, "SV2_CalVanDusen_R0", "nul_unit", "nul_unit"},
      {131, "Min_Indicator_1", "Unit_1", "Unit_1"},
      {133, "RJ_Min_Indicator", "rj_unit", ""},
      {145, "Last_Diagnostic1", "nul_unit", "nul_unit"},
      {147, "static_revision", "nul_unit", ""},
      {170, "response_preambles", "nul_unit", "nul_unit"},
      {171, "polling_address", "nul_unit", ""},
      {247, "download_flag", "nul_unit", "nul_unit"},
  };
  // SetUp builds a fresh engine for every test, so the four arrays are described again here.
  const auto valRead = ParameterArray(E(), "variable_array_val_read");
  const auto unitRead = ParameterArray(E(), "variable_array_unit_read");
  const auto valWrite = ParameterArray(E(), "variable_array_val_write");
  const auto unitWrite = ParameterArray(E(), "variable_array_unit_write");
  // .at throws if a listed index is absent from the read arrays, so each row also asserts that the
  // index exists.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(valRead.at(r.index), r.value);
    EXPECT_EQ(unitRead.at(r.index), r.readUnit);
    // Writability is read from presence in the write-value array. For example, row 0 has writeUnit
    // "" and so must be absent there, while row 18 has "nul_unit" and so must be present.
    EXPECT_EQ(valWrite.count(r.index) != 0, !r.writeUnit.empty());
    if (!r.writeUnit.empty()) {
      EXPECT_EQ(unitWrite.at(r.index), r.writeUnit);
    }
  }
  // Since write keys are a subset of read-value keys, which are a subset of read-unit keys, an
  // index missing from the read-unit array is missing from all four arrays.
  for (int missing : {8, 15, 29, 40, 61, 77, 84, 104, 134, 148, 163, 172, 246, 248}) {
    EXPECT_FALSE(unitRead.count(missing)) << missing;
  }
}

// The elements of dynamic_variables refer to collections (kind 9) and carry descriptions.
// ParameterArray rejects both, so this test reads the elements directly.
TEST_F(ArraysTest, DynamicVariablesReferToTheCollections) {
  auto array = E().DescribeArray("dynamic_variables");
  ASSERT_TRUE(array->elements);
  const std::vector<std::tuple<int, std::string, std::string>> expected = {
      {1, "pv", "PV|fr|VP|de|PV|kt|.b.PV.e."},
      {2, "rj", "SV|fr|SV|de|SV|kt|.b.SV.e."},
      {3, "sv1", "TV|fr|TV|de|TV|kt|.b.TV.e."},
      {4, "sv2", "4V|fr|Var 4|kt|4.b.V.e."},
  };
  // Asserting the size first keeps the indexed loop inside items.
  ASSERT_EQ(array->elements->items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& el = *array->elements->items[i];
    const auto& [index, collection, description] = expected[i];
    EXPECT_EQ(el.index, index);
    // The ref must exist before Name and Kind are called on it.
    ASSERT_TRUE(el.ref);
    EXPECT_EQ(el.ref->Name(), collection);
    EXPECT_EQ(el.ref->Kind(), 9);
    EXPECT_EQ(el.description, description);
    EXPECT_EQ(el.help, "");
  }
}

// One expected member of a collection: its member name, the variable it refers to, and its
// description text.
struct MemberCase {
  std::string name, variable, description;
};

// Compares members position by position, so both the order and the count of members are part of
// the expectation.
void ExpectMembers(const engine::CollectionObj& c, const std::vector<MemberCase>& expected) {
  ASSERT_TRUE(c.members);
  // Checking the size first makes the indexed loop safe, and the collection name is printed on a
  // mismatch.
  ASSERT_EQ(c.members->items.size(), expected.size()) << c.Name();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& m = *c.members->items[i];
    // Failures inside the loop are labelled "collection.member", for example "pv.DIGITAL_UNITS".
    SCOPED_TRACE(c.Name() + "." + expected[i].name);
    EXPECT_EQ(m.name, expected[i].name);
    ASSERT_TRUE(m.ref);
    EXPECT_EQ(m.ref->Name(), expected[i].variable);
    // Every member of these collections must refer to a variable (kind 0), never to another array
    // or collection.
    EXPECT_EQ(m.ref->Kind(), 0);
    EXPECT_EQ(m.description, expected[i].description);
    EXPECT_EQ(m.help, "");
  }
}

// The description shared by the DIGITAL_UNITS member of all four labelled collections.
const std::string kUnit = "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni";

TEST_F(ArraysTest, PvCollection) {
  auto pv = E().DescribeCollection("pv");
  EXPECT_EQ(pv->label, "PV|fr|VP|de|PV|kt|.b.PV.e.");
  ASSERT_TRUE(pv->help);
  // rfind(s, 0) returns 0 only when the help starts with s. The check covers the English text and
  // the "|fr|" marker after it, leaving the other languages unchecked.
  EXPECT_EQ(pv->help->rfind(
                "Primary Variable- Digital representation that tracks the Analog Output(if it "
                "exists) Number 1, under normal operating modes.|fr|",
                0),
            0u);
  // DIGITAL_UNITS, SENSOR_UNITS and RANGE_UNITS all name loc_pv_unit, so one variable can sit
  // behind several members.
  ExpectMembers(
      *pv,
      {{"DIGITAL_VALUE", "loc_pv_value", ""},
       {"DIGITAL_UNITS", "loc_pv_unit", kUnit},
       {"DAMPING_VALUE", "loc_pv_damping", "Damp|fr|Amort|de|Dämpfung|kt|dannpinngu"},
       {"ANALOG_VALUE", "loc_pv_analog_value", "AO"},
       {"ALARM_CODE", "loc_alarm_code",
        "AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu"},
       {"PERCENT_RANGE", "loc_percent_range", "%-RANGE"},
       {"TRANSFER_FUNCTION", "input_transfer_function",
        "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu"},
       {"UPPER_RANGE_VALUE", "loc_pv_upper_range_value", "URV|fr|VHE|de|Meßende|kt|.b.URV.e."},
       {"LOWER_RANGE_VALUE", "loc_pv_lower_range_value", "LRV|fr|VBE|de|Meßanfang|kt|.b.LRV.e."},
       {"SENSOR_UNITS", "loc_pv_unit",
        "Snsr unit|fr|Unité capt|de|Sensoreinheit|kt|sennsa-rimiltuto"},
       {"UPPER_SENSOR_LIMIT", "sensor_upper_limit", "USL|fr|MaxG|de|Ob.Meßb.grenze|kt|.b.USL.e."},
       {"LOWER_SENSOR_LIMIT", "sensor_lower_limit", "LSL|fr|MinG|de|Unt.Meßb.grenze|kt|.b.LSL.e."},
       {"MINIMUM_SPAN", "sensor_minimum_span", "span"},
       {"RANGE_UNITS", "loc_pv_unit", "Rnge unit|fr|Unité échelle|de|Einheit|kt|rennzi tanni"},
       {"SENSOR_SERIAL_NUMBER", "loc_pv_serial_number",
        "PV Snsr s/n|fr|N° série capt VP|de|PV Sens. Seriennr|kt|.b.PV .e.sennsa- .b.S/N.e."}});
}

// Checks the label, the start of the help and the members of the remaining collections, including
// DTMData, which has no label.
TEST_F(ArraysTest, OtherCollections) {
  struct Case {
    std::string name;
    // nullopt means the collection has no label; the test then also requires it to have no help.
    std::optional<std::string> label;
    std::string helpStart;
    std::vector<MemberCase> members;
  };
  const std::vector<Case> cases = {
      {"DTMData", std::nullopt, "", {{"TAG", "tag", ""}, {"ADDRESSNr", "polling_address", ""}}},
      {"rj",
       "SV|fr|SV|de|SV|kt|.b.SV.e.",
       "Secondary Variable- Digital representation that tracks the Analog Output(if it exists) "
       "Number 2, under normal operating modes.|fr|",
       {{"DIGITAL_VALUE", "RJ_Value", ""}, {"DIGITAL_UNITS", "rj_unit", kUnit}}},
      {"sv1",
       "TV|fr|TV|de|TV|kt|.b.TV.e.",
       "Tertiary Variable- Digital representation that tracks Analog Output(if it exists) "
       "Number 3, under normal operating modes.|fr|",
       {{"DIGITAL_VALUE", "Value_0", ""}, {"DIGITAL_UNITS", "unit_0", kUnit}}},
      {"sv2",
       "4V|fr|Var 4|kt|4.b.V.e.",
       "4th Variable- Digital representation that tracks Analog Output(if it exists) Number 4, "
       "under normal operating modes.|fr|",
       {{"DIGITAL_VALUE", "Value_1", ""}, {"DIGITAL_UNITS", "Unit_1", kUnit}}},
  };
  // Each case is described from the same engine, and SCOPED_TRACE names the collection on any
  // failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto coll = E().DescribeCollection(c.name);
    // An optional is compared with an optional here, so a missing label matches only nullopt.
    EXPECT_EQ(coll->label, c.label);
    if (!c.label) {
      EXPECT_FALSE(coll->help);
    } else {
      ASSERT_TRUE(coll->help);
      // On a mismatch the full help text is printed after the failure.
      EXPECT_EQ(coll->help->rfind(c.helpStart, 0), 0u) << *coll->help;
      // English, then French, German and Japanese, in that order.
      const auto fr = coll->help->find("|fr|");
      const auto de = coll->help->find("|de|");
      const auto kt = coll->help->find("|kt|");
      // find returns npos (the largest size_t) when a marker is absent. A missing "|fr|" or "|de|"
      // fails one of the less-than tests, but a missing "|kt|" would pass them, which is why kt is
      // also checked against npos.
      EXPECT_TRUE(fr < de && de < kt && kt != std::string::npos) << *coll->help;
    }
    ExpectMembers(*coll, c.members);
  }
}

// Items() lists registered items in registration order, so collecting by kind also checks that
// order.
TEST_F(ArraysTest, RegisteredInOrderAndNotCrossed) {
  Strings arrays, collections;
  for (const auto& item : E().Items()) {
    // Kind 8 items are collected as arrays and kind 9 items as collections, the same kinds the
    // element and member refs above carry.
    if (item.kind == 8) arrays.push_back(item.name);
    if (item.kind == 9) collections.push_back(item.name);
  }
  EXPECT_EQ(arrays, (Strings{"variable_array_val_read", "variable_array_unit_read",
                             "variable_array_val_write", "variable_array_unit_write",
                             "dynamic_variables"}));
  EXPECT_EQ(collections, (Strings{"DTMData", "pv", "rj", "sv1", "sv2"}));

  // Describing an item as the wrong kind yields no elements or members. Names are matched exactly:
  // "Dynamic_variables" differs only in case and "pv " has a trailing space, and neither is found.
  EXPECT_FALSE(E().DescribeArray("pv")->elements);
  EXPECT_FALSE(E().DescribeArray("Dynamic_variables")->elements);
  EXPECT_FALSE(E().DescribeCollection("dynamic_variables")->members);
  EXPECT_FALSE(E().DescribeCollection("pv ")->label);
}

// Two descriptions of the same item must be equal in content but built on separate lists.
TEST_F(ArraysTest, EveryDescriptionIsTheSameAndNew) {
  auto a = E().DescribeArray("variable_array_unit_write");
  auto b = E().DescribeArray("variable_array_unit_write");
  // Comparing the pointers checks identity, so equal pointers would mean the list was shared
  // between calls.
  EXPECT_NE(a->elements, b->elements);
  ASSERT_EQ(a->elements->items.size(), b->elements->items.size());
  for (std::size_t i = 0; i < a->elements->items.size(); ++i) {
    EXPECT_EQ(a->elements->items[i]->index, b->elements->items[i]->index);
    // The contents must match element by element, comparing the index and the referenced name.
    EXPECT_EQ(a->elements->items[i]->ref->Name(), b->elements->items[i]->ref->Name());
  }
  auto c = E().DescribeCollection("pv");
  auto d = E().DescribeCollection("pv");
  // The same rule holds for collections: each description gets a fresh member list of the same
  // size.
  EXPECT_NE(c->members, d->members);
  EXPECT_EQ(c->members->items.size(), d->members->items.size());
}

}  // namespace
