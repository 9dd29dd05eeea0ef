// Commands 144 and 145: the parameter is selected by the live value of the index variable
// through the parameter arrays, read at the moment of the description; an index an array does
// not hold leaves the field without a reference and reports where it was written.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "commands/fixture.h"

namespace {

using ktr_test::Codes;
using ktr_test::EngineTest;
using ktr_test::Fields;
using ktr_test::OnlyTransaction;
using Strings = std::vector<std::string>;

using ParameterAccessTest = EngineTest;

// Builds the diagnostic expected for a field whose reference resolves to nothing; position is the
// text after the code prefix with its leading space, so Nothing(" 39, 36") ends in ": 39, 36:
// reference evaluates to Nothing".
std::string Nothing(const char* position) {
  return std::string("11/ca/0203/KTR520_Commands_0203: ") + position +
         ": reference evaluates to Nothing";
}

// One read case: the index to set and the two selected reply fields expected for it; diagnostics
// holds the expected messages in the order the engine emits them, empty when both arrays hold the
// index.
struct ReadCase {
  int index;
  std::string unit;   // "-": no element
  std::string value;  // "-": no element
  Strings diagnostics;
};

TEST_F(ParameterAccessTest, ReadUnitParameterFollowsTheReadIndex) {
  // The cases cover indexes held by both arrays, one held only by the unit array, and one held by
  // neither, so both single and double failures are checked.
  const std::vector<ReadCase> cases = {
      {3, "unit_0", "Value_0", {}},
      {0, "PV_Unit", "Out_Value", {}},
      {19, "nul_unit", "PV_Unit", {}},
      {48, "nul_unit", "Sensortype_0", {}},
      {132, "rj_unit", "RJ_Max_Indicator", {}},
      {247, "nul_unit", "download_flag", {}},
      // Only the unit array has an element for 144.
      {144, "nul_unit", "-", {Nothing(" 39, 36")}},
      // No array has 8: value first, it is built first.
      {8, "-", "-", {Nothing(" 39, 36"), Nothing(" 38, 37")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    // The index is set before the description because the description reads it live; clearing the
    // diagnostics afterwards keeps messages from the previous case out of the comparison.
    E().SetValue("variable_array_index_read", std::int32_t{c.index});
    E().Diagnostics().clear();
    auto cmd = E().DescribeCommand("read_unit_parameter");
    EXPECT_EQ(cmd->number, 144);
    EXPECT_EQ(cmd->operation, 0);
    const auto& t = OnlyTransaction(*cmd);
    EXPECT_EQ(t.number, 0);
    // The request carries only the index field, so it is the same for every index.
    EXPECT_EQ(Fields(t.request), Strings{"variable_array_index_read info index"});
    // Only the last two reply fields come through the arrays; index 3, for example, selects
    // "unit_0" and "Value_0".
    EXPECT_EQ(Fields(t.reply), (Strings{"response_code", "device_status",
                                        "variable_array_index_read", c.unit, c.value}));
    EXPECT_EQ(E().Diagnostics(), c.diagnostics);
    // The response codes do not depend on the index.
    EXPECT_EQ(Codes(*cmd), (Strings{"0/0", "2/3", "5/6"}));
  }
}

// One write case; unit and value each appear in both the request and the reply, so a single
// missing element costs two references.
struct WriteCase {
  int index;
  std::string unit;
  std::string value;
  Strings diagnostics;
};

TEST_F(ParameterAccessTest, WriteUnitParameterFollowsTheWriteIndex) {
  // An index missing from the writing arrays yields these four messages, one for each selected
  // field: two in the request and two in the reply.
  const Strings readOnly = {Nothing(" 62, 37"), Nothing(" 61, 38"), Nothing(" 70, 37"),
                            Nothing(" 69, 38")};
  const std::vector<WriteCase> cases = {
      {18, "nul_unit", "PV_Mode", {}},
      {19, "PV_Unit", "PV_Unit", {}},
      {48, "unit_0", "Sensortype_0", {}},
      {64, "Unit_1", "Sensortype_1", {}},
      {20, "PV_Unit", "Out_Range_Low", {}},
      {247, "nul_unit", "download_flag", {}},
      // Readable but not writable, in no array of writing, in no array at all.
      {0, "-", "-", readOnly},
      {171, "-", "-", readOnly},
      {144, "-", "-", readOnly},
      {8, "-", "-", readOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    E().SetValue("variable_array_index_write", std::int32_t{c.index});
    E().Diagnostics().clear();
    auto cmd = E().DescribeCommand("write_unit_parameter");
    EXPECT_EQ(cmd->number, 145);
    EXPECT_EQ(cmd->operation, 1);
    const auto& t = OnlyTransaction(*cmd);
    // The unit field appears in the request with an " info" suffix; index 19 gives "PV_Unit info"
    // followed by "PV_Unit".
    EXPECT_EQ(Fields(t.request),
              (Strings{"variable_array_index_write info index", c.unit + " info", c.value}));
    EXPECT_EQ(Fields(t.reply), (Strings{"response_code", "device_status",
                                        "variable_array_index_write", c.unit, c.value}));
    EXPECT_EQ(E().Diagnostics(), c.diagnostics);
    // The code list is the same for every index, including those that select nothing.
    EXPECT_EQ(Codes(*cmd),
              (Strings{"0/0", "2/3", "3/3", "4/3", "5/6", "7/4", "8/2", "9/3", "16/4"}));
  }
}

// Every selected field reads the index variable itself, at the moment it is built.
TEST_F(ParameterAccessTest, IndexIsReadAnewForEveryReference) {
  // Both index variables are set, so the counts below reflect only how often each description
  // reads its own variable.
  E().SetValue("variable_array_index_write", std::int32_t{53});
  E().SetValue("variable_array_index_read", std::int32_t{53});
  for (auto [name, variable, count] :
       {std::tuple{"write_unit_parameter", "variable_array_index_write", 4},
        std::tuple{"read_unit_parameter", "variable_array_index_read", 2}}) {
    // The log is cleared and recording is switched on only around the description, so the SetValue
    // calls and the other command's reads are not counted.
    E().Recording().log.clear();
    E().Recording().on = true;
    E().DescribeCommand(name);
    E().Recording().on = false;
    // This is the exact log entry for a kernel read of the index variable; writing expects 4 reads
    // (two request and two reply fields) and reading expects 2 (two reply fields).
    const std::string read = std::string("Kernel.GetVariable(ref(") + variable + ",0))";
    const auto& log = E().Recording().log;
    EXPECT_EQ(std::count(log.begin(), log.end(), read), count) << name;
  }
}

TEST_F(ParameterAccessTest, ChangingTheIndexChangesTheNextDescriptionOnly) {
  E().SetValue("variable_array_index_read", std::int32_t{3});
  auto before = E().DescribeCommand("read_unit_parameter");
  E().SetValue("variable_array_index_read", std::int32_t{5});
  // Both descriptions are built before either is checked, so the first one shows that changing the
  // index does not alter a description already made; 3 selects unit_0/Value_0 and 5 selects
  // Unit_1/Value_1.
  auto after = E().DescribeCommand("read_unit_parameter");
  EXPECT_EQ(Fields(OnlyTransaction(*before).reply),
            (Strings{"response_code", "device_status", "variable_array_index_read", "unit_0",
                     "Value_0"}));
  EXPECT_EQ(Fields(OnlyTransaction(*after).reply),
            (Strings{"response_code", "device_status", "variable_array_index_read", "Unit_1",
                     "Value_1"}));
}

}  // namespace
