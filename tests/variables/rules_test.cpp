// The shared live rules of the variables: write lock, the diagnostic-option write rules, the
// online dynamic class, units that follow a unit variable, and the offline-edit gate of the
// post-edit lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/fixture.h"

namespace {

using host::Variant;

// Builds a Variant holding a 32-bit integer; the explicit cast selects the std::int32_t
// constructor of Variant, however plain int maps onto its overloads.
Variant I(int v) { return Variant(static_cast<std::int32_t>(v)); }

// Each helper goes through E() from the engine fixture, so a value written with Set is what the
// next DescribeVariable call sees.
class VariableRules : public testsupport::EngineTest {
 protected:
  void Set(const std::string& name, int value) { E().SetValue(name, I(value)); }
  // Writes all three inputs of the write lock on every call, so no flag from the previous table
  // row carries into the next one.
  void Mode(int online, int writeProtect, int offlineProtect) {
    Set("__QZV__OnlineMode", online);
    Set("write_protect", writeProtect);
    Set("__QZVsingleStorage_write_protect_offline", offlineProtect);
  }
  bool Writable(const std::string& name) {
    auto v = E().DescribeVariable(name);
    // A non-fatal check, so a variable that is unexpectedly unreadable is reported but the loop
    // still gets its writable flag.
    EXPECT_TRUE(v->readable) << name;
    return v->writable;
  }
};

// ---------------------------------------------------------------- write lock

struct LockCase {
  // The three lock inputs in the order Mode takes them: online mode, write_protect and the offline
  // protection flag.
  int online, writeProtect, offlineProtect;
  // Expected result for every variable in the locked list: true means read only.
  bool locked;
};

// Read row by row: in mode 0 only the offline flag locks (row {0,1,0} stays open, {0,0,1} locks);
// in mode 1 only write_protect locks ({1,0,1} stays open); in mode 2 all four rows are open.
const LockCase kLockCases[] = {
    {0, 0, 0, false},
    {0, 1, 0, false},
    {0, 0, 1, true},
    {0, 1, 1, true},
    {1, 0, 0, false},
    {1, 1, 0, true},
    {1, 0, 1, false},
    {1, 1, 1, true},
    // Online synchronous: neither protection flag counts.
    {2, 0, 0, false},
    {2, 1, 0, false},
    {2, 0, 1, false},
    {2, 1, 1, false},
};

TEST_F(VariableRules, WriteLockFollowsOnlineModeAndTheFlagThatCountsInIt) {
  // Variables whose writability must track the lock in every row of kLockCases.
  const std::vector<std::string> locked = {
      "Configuration_Changed", "QZVsingleStorage__Channels_LOCAL",
      "Alarm_Ambient_Temp",    "Filter_50_60_Hz",
      "Corrosion_Detection",   "Failure_Tolerance",
      "Display_Mode",          "Display_PV_Text",
      "Decimal_Places",        "Display_Time"};
  for (const auto& c : kLockCases) {
    Mode(c.online, c.writeProtect, c.offlineProtect);
    for (const auto& name : locked) {
      // Names the variable and the mode and flag values, so a failure points at one cell of the
      // table.
      SCOPED_TRACE(name + " mode " + std::to_string(c.online) + " wp " +
                   std::to_string(c.writeProtect) + " wpo " + std::to_string(c.offlineProtect));
      EXPECT_EQ(Writable(name), !c.locked);
    }
    // Fixed handling does not follow the lock.
    EXPECT_TRUE(Writable("tag"));
    EXPECT_TRUE(Writable("__QZVsingleStorage_KeyCode_Edit_offline"));
    EXPECT_TRUE(Writable("pv_mode_old"));
    // These three stay read only in all twelve rows, including the offline protection flag itself,
    // which the loop has just written through Set.
    EXPECT_FALSE(Writable("channel_command231"));
    EXPECT_FALSE(Writable("RJ_Value"));
    EXPECT_FALSE(Writable("__QZVsingleStorage_write_protect_offline"));
  }
}

// Uses mode 1 with write_protect set, a row that locks the listed variables above, so a variable
// that stays writable here shows that no lock is applied to it.
TEST_F(VariableRules, VariablesWithoutHandlingStepKeepTheEngineDefault) {
  Mode(1, 1, 1);
  for (const std::string name :
       {"message", "descriptor", "date", "final_assembly_number", "comm_status", "response_code",
        "__QZV__OnlineMode", "__QZV__abort_process", "__QZV__RefreshOnConnect", "units_code"}) {
    SCOPED_TRACE(name);
    // The log is cleared and recording is on only around DescribeVariable, so the check sees just
    // the calls made while describing this one variable.
    E().Recording().log.clear();
    E().Recording().on = true;
    auto v = E().DescribeVariable(name);
    E().Recording().on = false;
    EXPECT_TRUE(v->readable);
    EXPECT_TRUE(v->writable);
    for (const auto& line : E().Recording().log) {
      // rfind with position 0 finds the text only at the start, so npos means the line does not
      // begin with a Variable.SetHandling call.
      EXPECT_EQ(line.rfind("Variable.SetHandling", 0), std::string::npos) << line;
    }
  }
}

// ---------------------------------------------------------------- diagnostic option rules

struct OptionCase {
  // The lock inputs followed by the configuration values that the option rules read.
  int online, writeProtect, offlineProtect, functionMode, extendedFunctions, pvMode;
  // Expected writability: driftMode is for Extended_Functions, driftOptions covers both
  // Drift_Underusage and Drift_Alert_Value, threshold is for Temperature_Threshold.
  bool driftMode, driftOptions, threshold;
};

// Offline rows with Function_Mode 1 make Extended_Functions writable unless the offline flag is
// set ({0,0,1,1,1,16} is all false); with Function_Mode 0, Extended_Functions 1 or 2 opens the
// drift options, and only {0,0,0,0,2,16} opens the threshold.
const OptionCase kOptionCases[] = {
    // Online without protection: all writable whatever the configuration.
    {1, 0, 1, 0, 0, 0, true, true, true},
    {1, 1, 0, 1, 1, 16, false, false, false},
    // Offline: each rule has its own condition.
    {0, 1, 0, 1, 0, 0, true, false, false},
    {0, 0, 0, 0, 0, 0, false, false, false},
    {0, 0, 0, 0, 1, 0, false, true, false},
    {0, 0, 0, 0, 2, 16, false, true, true},
    {0, 0, 0, 1, 3, 32, true, false, false},
    {0, 0, 1, 1, 1, 16, false, false, false},
    // Online synchronous: read only, while the write lock itself would allow writing.
    {2, 0, 0, 1, 1, 16, false, false, false},
};

TEST_F(VariableRules, DiagnosticOptionsFollowTheirOwnWriteRules) {
  for (const auto& c : kOptionCases) {
    Mode(c.online, c.writeProtect, c.offlineProtect);
    // Set after Mode, so each row changes the configuration under the lock state it belongs to.
    Set("Function_Mode", c.functionMode);
    Set("Extended_Functions", c.extendedFunctions);
    Set("PV_Mode", c.pvMode);
    SCOPED_TRACE("mode " + std::to_string(c.online) + " fm " + std::to_string(c.functionMode) +
                 " ef " + std::to_string(c.extendedFunctions) + " pv " + std::to_string(c.pvMode));
    EXPECT_EQ(Writable("Extended_Functions"), c.driftMode);
    EXPECT_EQ(Writable("Drift_Underusage"), c.driftOptions);
    EXPECT_EQ(Writable("Drift_Alert_Value"), c.driftOptions);
    EXPECT_EQ(Writable("Temperature_Threshold"), c.threshold);
  }
  // The ordinary lock ignores both flags in mode 2, so Display_Mode stays writable there, unlike
  // the option variables in the last table row.
  Mode(2, 1, 1);
  EXPECT_TRUE(Writable("Display_Mode"));
}

// ---------------------------------------------------------------- classes

TEST_F(VariableRules, OnlineDynamicClassAddsDynamicOnlyInOnlineMode1) {
  // Each of these has class index 8 and gains index 9 only while the online mode is 1.
  const std::vector<std::string> measured = {
      "Last_Diagnostic1", "Configuration_Changed", "RJ_Value",     "RJ_Max_Indicator",
      "RJ_Min_Indicator", "static_revision",       "write_protect"};
  for (int online : {0, 1, 2}) {
    Set("__QZV__OnlineMode", online);
    for (const auto& name : measured) {
      SCOPED_TRACE(name + " mode " + std::to_string(online));
      // Mode 0 and mode 2 both give {8}; only mode 1 gives {8, 9}.
      const std::vector<int> expected = online == 1 ? std::vector<int>{8, 9} : std::vector<int>{8};
      EXPECT_EQ(E().DescribeVariable(name)->classFlags->SetIndices(), expected);
    }
    // The status bytes are dynamic in every mode; the fixed classes stay as they are.
    EXPECT_EQ(E().DescribeVariable("comm_status")->classFlags->SetIndices(),
              (std::vector<int>{7, 9, 10}));
    EXPECT_EQ(E().DescribeVariable("DeviceStatus_command231")->classFlags->SetIndices(),
              (std::vector<int>{8, 9}));
    EXPECT_EQ(E().DescribeVariable("response_code")->classFlags->SetIndices(),
              (std::vector<int>{10, 12}));
  }
}

// Expects thirteen clearing calls for indices 0 through 12 in order, then one call for index 8; a
// set made before the clears, or a skipped index, changes the list.
TEST_F(VariableRules, ClassFlagsAreClearedBeforeTheyAreSet) {
  E().Recording().log.clear();
  E().Recording().on = true;
  E().DescribeVariable("Serial_No");
  E().Recording().on = false;
  std::vector<std::string> flagCalls;
  for (const auto& line : E().Recording().log) {
    // Keeps only lines starting with FlagSet.Set and drops every other recorded call.
    if (line.rfind("FlagSet.Set", 0) == 0) flagCalls.push_back(line);
  }
  std::vector<std::string> expected;
  for (int i = 0; i <= 12; ++i) expected.push_back("FlagSet.Set(" + std::to_string(i) + ", 0)");
  expected.push_back("FlagSet.Set(8, -1)");
  EXPECT_EQ(flagCalls, expected);
}

// ---------------------------------------------------------------- units following a unit

struct UnitCase {
  // A Variant rather than an int, so doubles and an empty Variant can be written to the unit
  // variable too.
  Variant code;
  // Expected unit text of the follower; empty when the code lies outside the followed range.
  std::string text;
};

TEST_F(VariableRules, UnitFollowsTheUnitVariableInside32To37Only) {
  // 35.0 gives the same text as the integer 35, while 32.5 and an empty Variant give none, just
  // like 31, 38, 0 and 251 just outside or far from 32 to 37.
  const std::vector<UnitCase> cases = {
      {I(32), "degC|fr|°C|de|°C|kt|.b.degC.e."},
      {I(33), "degF|fr|°F|de|°F|kt|.b.degF.e."},
      {I(34), "degR|fr|°R|de|°R|kt|.b.degR.e."},
      {I(35), "Kelvin|de|Kelvin|kt|.b.Kelvin.e."},
      {I(36), "mV|kt|.b.mV.e."},
      {I(37), "ohm|de|Ohm|kt|.b.ohm.e."},
      {Variant(35.0), "Kelvin|de|Kelvin|kt|.b.Kelvin.e."},
      {I(0), ""},
      {I(31), ""},
      {I(38), ""},
      {I(251), ""},
      {Variant(32.5), ""},
      {Variant(), ""},
  };
  // Pairs of follower and the unit variable it follows: two follow PV_Unit, three follow rj_unit.
  const std::vector<std::pair<std::string, std::string>> followers = {
      {"Drift_Alert_Value", "PV_Unit"},
      {"Temperature_Threshold", "PV_Unit"},
      {"RJ_Value", "rj_unit"},
      {"RJ_Max_Indicator", "rj_unit"},
      {"RJ_Min_Indicator", "rj_unit"}};
  for (const auto& c : cases) {
    for (const auto& [name, unitVariable] : followers) {
      SCOPED_TRACE(name + " " + engine::FormatVariant(c.code));
      // The unit variable is written first, so the follower's description picks up the code of
      // this case.
      E().SetValue(unitVariable, c.code);
      EXPECT_EQ(E().DescribeVariable(name)->unit, c.text);
    }
  }
}

// ---------------------------------------------------------------- post-edit gate

struct GateCase {
  // Online mode and the download flag, both written through Set before the lists are read.
  int online, downloadActive;
  // True when the gated entry must be in the list.
  bool open;
};

TEST_F(VariableRules, PostEditListsAreGatedByOfflineEditing) {
  // Only {0, 0} opens the gate; any online mode other than 0, or an active download, closes it.
  const GateCase cases[] = {
      {0, 0, true}, {1, 0, false}, {2, 0, false}, {0, 1, false}, {1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.online) + " download " +
                 std::to_string(c.downloadActive));
    Set("__QZV__OnlineMode", c.online);
    Set("__QZVsingleStorage_DownloadActive", c.downloadActive);
    // Never empty: the fitting of the offline data set joins only while offline editing.
    const auto channels = E().DescribeVariable("QZVsingleStorage__Channels_LOCAL")->postEdit;
    // The list holds its base entry even when the gate is closed, so has_value must hold in every
    // case.
    ASSERT_TRUE(channels.has_value());
    std::vector<std::string> expected = {"post_edit_Channels_LOCAL"};
    // The gated entry comes after the base entry in the described list.
    if (c.open) expected.push_back("one_channel_offline");
    EXPECT_EQ(*channels, expected);
    // Not gated at all.
    const std::vector<std::string> keyCode = {"post_edit_KeyCode_Edit_offline"};
    // Compared in every gate case, so this list must not depend on online mode or download state.
    EXPECT_EQ(E().DescribeVariable("__QZVsingleStorage_KeyCode_Edit_offline")->postEdit, keyCode);
  }
}

TEST_F(VariableRules, OnlyAGatedListReadsTheGate) {
  // Records one DescribeVariable call and keeps only the variable reads that start with
  // Kernel.GetVariable.
  auto liveReads = [&](const std::string& name) {
    E().Recording().log.clear();
    E().Recording().on = true;
    E().DescribeVariable(name);
    E().Recording().on = false;
    std::vector<std::string> reads;
    for (const auto& line : E().Recording().log) {
      if (line.rfind("Kernel.GetVariable", 0) == 0) reads.push_back(line);
    }
    return reads;
  };
  // The offline key code's procedure is constant: its list is there in every mode.
  EXPECT_EQ(liveReads("__QZVsingleStorage_KeyCode_Edit_offline"), std::vector<std::string>{});
  // A list with a gated entry reads the gate, after the write lock of the handling.
  const auto channels = liveReads("QZVsingleStorage__Channels_LOCAL");
  // At least the two gate reads must be there before the last two entries are sliced off.
  ASSERT_GE(channels.size(), 2u);
  // Only the last two reads are compared, so earlier reads such as those of the write lock may
  // vary, but the gate must be read last, online mode before the download flag.
  EXPECT_EQ(
      std::vector<std::string>(channels.end() - 2, channels.end()),
      (std::vector<std::string>{"Kernel.GetVariable(ref(__QZV__OnlineMode,0))",
                                "Kernel.GetVariable(ref(__QZVsingleStorage_DownloadActive,0))"}));
}

TEST_F(VariableRules, ActionListsAreBuiltLastEntryFirst) {
  // Mode 0 is the one online mode that can open the gate, so the gated entry is expected among the
  // recorded adds.
  Set("__QZV__OnlineMode", 0);
  E().Recording().log.clear();
  E().Recording().on = true;
  E().DescribeVariable("QZVsingleStorage__Channels_LOCAL");
  E().Recording().on = false;
  std::vector<std::string> adds;
  for (const auto& line : E().Recording().log) {
    if (line.rfind("CommandRefList.Add", 0) == 0) adds.push_back(line);
  }
  // The gated entry is added first and the base entry second, the reverse of the order in which
  // postEdit lists them.
  EXPECT_EQ(adds, (std::vector<std::string>{
                      "CommandRefList.Add(ref(one_channel_offline,4), 1, 0)",
                      "CommandRefList.Add(ref(post_edit_Channels_LOCAL,4), 1, 0)"}));
  // Variables without action lists hand over none.
  EXPECT_FALSE(E().DescribeVariable("tag")->postEdit.has_value());
  EXPECT_FALSE(E().DescribeVariable("tag")->postRead.has_value());
}

}  // namespace
