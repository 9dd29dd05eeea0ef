// The HART command descriptions as the engine receives them: number, operation, the one
// transaction with its request and reply fields in frame order (array and collection members
// resolved through the engine), and the response codes.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "commands/fixture.h"

namespace {

using ktr_test::Codes;
using ktr_test::EngineTest;
using ktr_test::Fields;
using ktr_test::OnlyTransaction;
using Strings = std::vector<std::string>;

using CommandsTest = EngineTest;

// The reply of commands 0 and 11 in FieldText form: "=254" is a constant item, and "&0xF8" and
// "&0x07" are masked references.
const Strings kIdentity = {"response_code",
                           "device_status",
                           "=254",
                           "manufacturer_id",
                           "device_type",
                           "request_preambles",
                           "universal_revision",
                           "transmitter_revision",
                           "software_revision",
                           "hardware_revision&0xF8",
                           "physical_signaling_code&0x07",
                           "device_flags",
                           "device_id"};

// One command's expected description: its number and operation as the engine reports them, the
// request and reply fields in FieldText form, and the response codes as "value/type".
struct CommandCase {
  std::string name;
  int number;
  int operation;
  Strings request;
  Strings reply;
  Strings codes;
};

// The universal and common-practice commands and 231; commands 144 and 145 depend on the index
// variables and have tests of their own.
const std::vector<CommandCase> kCases = {
    {"read_unique_identifier", 0, 0, {}, kIdentity, {"0/0", "6/6", "16/4"}},
    {"read_pv",
     1,
     0,
     {},
     {"response_code", "device_status", "loc_pv_unit", "loc_pv_value"},
     {"0/0", "6/6", "8/2", "16/4"}},
    {"read_pv_current_and_percent_range",
     2,
     0,
     {},
     {"response_code", "device_status", "loc_pv_analog_value", "loc_percent_range"},
     {"0/0", "6/6", "8/2", "16/4"}},
    {"read_dynamic_variables_and_pv_current",
     3,
     0,
     {},
     {"response_code", "device_status", "loc_pv_analog_value", "loc_pv_unit", "loc_pv_value",
      "rj_unit", "RJ_Value", "unit_0", "Value_0", "Unit_1", "Value_1"},
     {"0/0", "6/6", "8/2", "16/4"}},
    {"write_polling_address",
     6,
     1,
     {"polling_address"},
     {"response_code", "device_status", "polling_address"},
     {"0/0", "2/3", "5/6", "6/6", "7/4", "16/4"}},
    {"read_unique_identifier_with_tag", 11, 2, {"tag"}, kIdentity, {"0/0", "5/6", "6/6", "16/4"}},
    {"read_message",
     12,
     0,
     {},
     {"response_code", "device_status", "message"},
     {"0/0", "6/6", "16/4"}},
    {"read_tag_descriptor_date",
     13,
     0,
     {},
     {"response_code", "device_status", "tag", "descriptor", "date"},
     {"0/0", "6/6", "16/4"}},
    {"read_pv_sensor_info",
     14,
     0,
     {},
     {"response_code", "device_status", "loc_pv_serial_number", "loc_pv_unit", "sensor_upper_limit",
      "sensor_lower_limit", "sensor_minimum_span"},
     {"0/0", "6/6", "16/4"}},
    {"read_pv_output_info",
     15,
     0,
     {},
     {"response_code", "device_status", "loc_alarm_code", "input_transfer_function", "loc_pv_unit",
      "loc_pv_upper_range_value", "loc_pv_lower_range_value", "loc_pv_damping", "write_protect",
      "private_label_distributor"},
     {"0/0", "6/6", "16/4"}},
    {"read_final_assembly_number",
     16,
     0,
     {},
     {"response_code", "device_status", "final_assembly_number"},
     {"0/0", "6/6", "16/4"}},
    {"write_message",
     17,
     1,
     {"message"},
     {"response_code", "device_status", "message"},
     {"0/0", "5/6", "6/6", "7/4", "16/4"}},
    {"write_tag_descriptor_date",
     18,
     1,
     {"tag", "descriptor", "date"},
     {"response_code", "device_status", "tag", "descriptor", "date"},
     {"0/0", "5/6", "6/6", "7/4", "16/4"}},
    {"write_final_assembly_number",
     19,
     1,
     {"final_assembly_number"},
     {"response_code", "device_status", "final_assembly_number"},
     {"0/0", "5/6", "6/6", "7/4", "16/4"}},
    {"write_number_of_response_preambles",
     59,
     1,
     {"response_preambles"},
     {"response_code", "device_status", "response_preambles"},
     {"0/0", "3/3", "4/3", "5/6", "6/6", "7/4", "16/4"}},
    {"reset_configuration_change_flag",
     38,
     2,
     {},
     {"response_code", "device_status"},
     {"0/0", "6/6", "7/4", "16/4"}},
    {"read_diagnostic",
     231,
     0,
     {"=0"},
     {"response_code", "device_status", "channel_command231", "DeviceStatus_command231",
      "StatusInformation_command231"},
     {"0/0", "2/3", "3/3", "4/3", "5/3", "6/3", "7/4", "16/4", "32/4"}},
};

// Compares every listed command with its expected frame table in one pass.
TEST_F(CommandsTest, EveryCommandMatchesItsFrameTable) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // DescribeCommand returns a fresh object each time, so nothing carries over from one case to
    // the next.
    auto cmd = E().DescribeCommand(c.name);
    EXPECT_EQ(cmd->number, c.number);
    EXPECT_EQ(cmd->operation, c.operation);
    // OnlyTransaction records a failure and returns an empty transaction when there is not exactly
    // one. Fields then yields "<no list>", so a missing transaction shows up as a field mismatch
    // and does not crash.
    const auto& t = OnlyTransaction(*cmd);
    // Every command listed here has exactly one transaction, numbered 0.
    EXPECT_EQ(t.number, 0);
    EXPECT_EQ(Fields(t.request), c.request);
    EXPECT_EQ(Fields(t.reply), c.reply);
    EXPECT_EQ(Codes(*cmd), c.codes);
  }
  // Diagnostics are checked once after the loop, so the check covers every case: with all
  // references resolving, no command reports anything.
  EXPECT_TRUE(E().Diagnostics().empty());
}

// CommandList lists the commands in registration order, and it includes the two commands that are
// left out of kCases.
TEST_F(CommandsTest, RegistrationAppendsEveryCommandInOrder) {
  const Strings expected = {"read_unique_identifier",
                            "read_pv",
                            "read_pv_current_and_percent_range",
                            "read_dynamic_variables_and_pv_current",
                            "write_polling_address",
                            "read_unique_identifier_with_tag",
                            "read_message",
                            "read_tag_descriptor_date",
                            "read_pv_sensor_info",
                            "read_pv_output_info",
                            "read_final_assembly_number",
                            "write_message",
                            "write_tag_descriptor_date",
                            "write_final_assembly_number",
                            "write_number_of_response_preambles",
                            "reset_configuration_change_flag",
                            "read_unit_parameter",
                            "write_unit_parameter",
                            "read_diagnostic"};
  // Comparing the whole vector checks the count and the order together.
  EXPECT_EQ(E().CommandList(), expected);
  // KindOf gives 1 for every registered command name.
  for (const auto& name : expected) EXPECT_EQ(E().KindOf(name), 1) << name;
}

// Data items carry exactly the attributes of their kind: a constant sets no reference and no
// mask, a reference item no constant; the flags only ever appear on 144 and 145.
TEST_F(CommandsTest, ConstantAndMaskedItemsOfCommands0And11) {
  // Commands 0 and 11 share the kIdentity reply, so the same checks apply to both.
  for (const char* name : {"read_unique_identifier", "read_unique_identifier_with_tag"}) {
    SCOPED_TRACE(name);
    // Recording is switched on only around the describe call, so the log holds just this command's
    // calls. It is cleared first because the log persists between iterations.
    E().Recording().on = true;
    E().Recording().log.clear();
    auto cmd = E().DescribeCommand(name);
    E().Recording().on = false;
    const auto& reply = OnlyTransaction(*cmd).reply->items;
    // 13 is the number of entries in kIdentity; asserting it keeps the fixed indices below inside
    // the list.
    ASSERT_EQ(reply.size(), 13u);
    // Field 2 is the constant: kind 0, value 254, no reference set and no mask.
    EXPECT_EQ(reply[2]->kind, 0);
    EXPECT_EQ(reply[2]->constant, 254);
    EXPECT_FALSE(reply[2]->refSet);
    EXPECT_EQ(reply[2]->mask, 0);
    // RefName gives the referenced name without the mask, which FieldText would append as "&0xF8".
    EXPECT_EQ(reply[9]->RefName(), "hardware_revision");
    EXPECT_EQ(reply[9]->mask, 0xF8);
    EXPECT_EQ(reply[10]->RefName(), "physical_signaling_code");
    EXPECT_EQ(reply[10]->mask, 0x07);
    // The two masks split one byte between them.
    EXPECT_EQ(reply[9]->mask & reply[10]->mask, 0);
    // 0xF8 & 0x07 is 0 and 0xF8 | 0x07 is 0xFF, so each bit of the byte belongs to exactly one of
    // the two fields.
    EXPECT_EQ(reply[9]->mask | reply[10]->mask, 0xFF);
    // The info and index flags are checked on all 13 fields.
    for (const auto& item : reply) {
      EXPECT_FALSE(item->infoFlag);
      EXPECT_FALSE(item->indexFlag);
    }
    // Built last field first: the constant is set between the two references around it, and
    // never with a mask or a reference.
    const auto& log = E().Recording().log;
    // Keeps only the data item setters and the list insertions, dropping the factory and kernel
    // calls from the log.
    std::vector<std::string> building;
    for (const auto& line : log) {
      if (line.rfind("DataItem.", 0) == 0 || line.rfind("DataItemList.Add", 0) == 0) {
        building.push_back(line);
      }
    }
    // The constant's setter must appear in the recorded build of this command.
    auto at = std::find(building.begin(), building.end(), "DataItem.SetConstant(254)");
    ASSERT_NE(at, building.end());
    // A positive offset means at least one line precedes the setter, so at - 1 points to a real
    // entry.
    ASSERT_GT(at - building.begin(), 0);
    // The kind is set immediately before the constant, and nothing else comes between them.
    EXPECT_EQ(*(at - 1), "DataItem.SetKind(0)");
    // The next line is the insertion of the constant item, so no reference or mask is set on it
    // after the constant.
    EXPECT_EQ((at + 1)->rfind("DataItemList.Add", 0), 0u) << *(at + 1);
    // The line before the kind is the insertion of the field built just before. Fields are built
    // last first, so that is the field that follows the constant in the reply.
    EXPECT_EQ(*(at - 2), "DataItemList.Add(<DataItem>, 1, 0)");
  }
}

// Checks the texts of every response code of every registered command. Each value has one text
// everywhere, except code 8.
TEST_F(CommandsTest, ResponseCodeTextsAreTheSameForAValueExceptUpdateFail) {
  const std::map<int, std::string> texts = {
      {0,
       "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha "
       "arimasenn"},
      {2, "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"},
      {3, "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"},
      {4, "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"},
      {5,
       "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes "
       "empfang|kt|tadasiku tuusinnsaremasenndesita"},
      {6,
       "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|"
       "kt|fwi-rudodebaisu era-"},
      {7,
       "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|"
       "kakikomikinnsi mo-do"},
      {9, "Invalid value selection"},
      {16, "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"},
      {32, "Busy"},
  };
  // The text code 8 has on every command except 145.
  const std::string updateFail =
      "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni "
      "siltupaisimasita";
  // The text code 8 has on command 145 instead.
  const std::string nearest = "Set to nearest possible value";

  // Both index variables are set before the loop, since CommandList includes the commands that
  // depend on them.
  E().SetValue("variable_array_index_read", std::int32_t{3});
  E().SetValue("variable_array_index_write", std::int32_t{18});
  // Counts the code-8 entries across all commands; the total is checked after the loop.
  int eights = 0;
  for (const auto& name : E().CommandList()) {
    auto cmd = E().DescribeCommand(name);
    // Every registered command must have a response code list. The ASSERT stops the test before a
    // null list is dereferenced.
    ASSERT_TRUE(cmd->responseCodes) << name;
    for (const auto& code : cmd->responseCodes->items) {
      SCOPED_TRACE(name + " code " + std::to_string(code->value));
      EXPECT_EQ(code->help, "");
      // Code 8 is the one value whose text depends on the command; its type is 2 on every command
      // that has it.
      if (code->value == 8) {
        ++eights;
        // number is dereferenced with *, so it is held as an optional-like value.
        EXPECT_EQ(code->description, *cmd->number == 145 ? nearest : updateFail);
        EXPECT_EQ(code->type, 2);
      } else {
        // Any other code must be one of the known values, and the ASSERT guards the .at below.
        ASSERT_TRUE(texts.count(code->value));
        EXPECT_EQ(code->description, texts.at(code->value));
      }
    }
  }
  EXPECT_EQ(eights, 4);  // commands 1, 2, 3 and 145
}

// Names that are no command are not found: a different case, a trailing space, or the name of a
// collection or an array.
TEST_F(CommandsTest, NameOfNoCommandLeavesTheObjectUntouched) {
  for (const char* name : {"READ_PV", "read_pv ", "pv", "dynamic_variables"}) {
    auto cmd = E().DescribeCommand(name);
    // number and operation stay unset.
    EXPECT_FALSE(cmd->number) << name;
    EXPECT_FALSE(cmd->operation) << name;
    // The transaction list may be null or empty; either counts as untouched.
    EXPECT_TRUE(!cmd->transactions || cmd->transactions->items.empty()) << name;
    // No response code list is created.
    EXPECT_FALSE(cmd->responseCodes) << name;
  }
}

// The component appends its transaction and replaces the lists on every computation; given the
// same object twice, the response codes are not doubled and each transaction has lists of its
// own.
TEST_F(CommandsTest, RepeatedComputationBuildsFreshLists) {
  // The same command is described twice through the engine, producing separate objects.
  auto first = E().DescribeCommand("read_tag_descriptor_date");
  auto second = E().DescribeCommand("read_tag_descriptor_date");
  // The response code lists differ by identity.
  EXPECT_NE(first->responseCodes, second->responseCodes);
  // The reply lists differ by identity.
  EXPECT_NE(OnlyTransaction(*first).reply, OnlyTransaction(*second).reply);
  // The contents of the two replies are the same.
  EXPECT_EQ(Fields(OnlyTransaction(*first).reply), Fields(OnlyTransaction(*second).reply));
  // The response codes are also the same in content.
  EXPECT_EQ(Codes(*first), Codes(*second));

  // One object passed twice.
  auto& model = E().component().model();
  // One command object is created here and passed to both computations.
  host::Ptr<host::Command> obj = E().ModelObject()->CreateCommand();
  host::Ptr<host::Command> result;
  for (int i = 0; i < 2; ++i) {
    // Each call must succeed and must set result to the object that was passed in.
    ASSERT_EQ(
        model.ComputeCmdAttrs(E().KernelObject(), E().ModelObject(), "write_message", obj, &result),
        host::S_OK);
    EXPECT_EQ(result, obj);
  }
  // The cast to the engine's command type is needed to read the lists that the component filled
  // in.
  auto cmd = std::dynamic_pointer_cast<engine::CommandObj>(obj);
  ASSERT_TRUE(cmd);
  // The codes appear once, matching the kCases entry for write_message. They are not doubled,
  // because the list is replaced on each call.
  EXPECT_EQ(Codes(*cmd), (Strings{"0/0", "5/6", "6/6", "7/4", "16/4"}));
  // Transactions are appended on each call, so two computations leave two transactions.
  ASSERT_EQ(cmd->transactions->items.size(), 2u);
  const auto& a = *cmd->transactions->items[0];
  const auto& b = *cmd->transactions->items[1];
  // Each transaction gets its own request list and its own reply list.
  EXPECT_NE(a.request, b.request);
  EXPECT_NE(a.reply, b.reply);
  // The second transaction carries the same fields as a single computation would.
  EXPECT_EQ(Fields(b.request), Strings{"message"});
  EXPECT_EQ(Fields(b.reply), (Strings{"response_code", "device_status", "message"}));
}

}  // namespace
