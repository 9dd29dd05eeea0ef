// References into dynamic_variables that the engine cannot resolve: the field stays in its place
// without a reference, and the component reports each failure with the position it was written
// at, in the order the fields are built (last field first).
#include <string>
#include <vector>

#include "commands/fixture.h"

namespace {

using ktr_test::EngineTest;
using ktr_test::Fields;
using ktr_test::OnlyTransaction;
using Strings = std::vector<std::string>;

using LookupTest = EngineTest;

// The universal source path carries two backslash characters between its parts.
const std::string kUniv5 = R"(00\\02\\0501\\UNIV5)";

// A diagnostic for a reference that came to nothing, in the form "path: position: message".
std::string Nothing(const char* position) {
  return kUniv5 + ": " + position + ": reference evaluates to Nothing";
}
// A diagnostic for a reference that resolved to something other than a variable.
std::string NotVariable(const char* position) {
  return kUniv5 + ": " + position + ": reference must evaluate to variable";
}

// Element 3 of dynamic_variables refers to the sv1 collection, so the two reply fields taken from
// it lose their reference.
TEST_F(LookupTest, MissingElementReportsTwicePerField) {
  E().HideElement("dynamic_variables", 3);
  auto cmd = E().DescribeCommand("read_dynamic_variables_and_pv_current");
  // Four messages come from two fields, each reporting twice. The field written later appears
  // first, matching the last-field-first order of building.
  EXPECT_EQ(E().Diagnostics(), (Strings{Nothing("724,102"), Nothing("724,102"), Nothing("724, 64"),
                                        Nothing("724, 64")}));
  const auto& reply = OnlyTransaction(*cmd).reply;
  // Positions 7 and 8 show "-", while every other field still resolves.
  EXPECT_EQ(Fields(reply),
            (Strings{"response_code", "device_status", "loc_pv_analog_value", "loc_pv_unit",
                     "loc_pv_value", "rj_unit", "RJ_Value", "-", "-", "Unit_1", "Value_1"}));
  // The unresolved fields are still references to variables, only without one.
  EXPECT_EQ(reply->items[7]->kind, 1);
  EXPECT_TRUE(reply->items[7]->refSet);
}

// Element 1 (pv) feeds three reply fields, so six messages appear in pairs, ordered from the last
// field to the first.
TEST_F(LookupTest, DiagnosticsFollowTheBuildingOrder) {
  E().HideElement("dynamic_variables", 1);
  E().DescribeCommand("read_dynamic_variables_and_pv_current");
  EXPECT_EQ(E().Diagnostics(),
            (Strings{Nothing("722,102"), Nothing("722,102"), Nothing("722, 64"), Nothing("722, 64"),
                     Nothing("721, 64"), Nothing("721, 64")}));
}

// A missing member reports once, where a missing element reports twice per field.
TEST_F(LookupTest, MissingMemberReportsOnce) {
  E().HideMember("pv", "LOWER_RANGE_VALUE");
  auto cmd = E().DescribeCommand("read_pv_output_info");
  // The single message is the only diagnostic recorded for this command.
  EXPECT_EQ(E().Diagnostics(), Strings{Nothing("998,142")});
  // Field 6 of this reply is the one normally filled from LOWER_RANGE_VALUE.
  EXPECT_EQ(Fields(OnlyTransaction(*cmd).reply)[6], "-");
}

// One case: the command to describe, the pv member to replace and what replaces it with its kind,
// the reply field affected, and the expected message.
struct NotVariableCase {
  std::string command;
  std::string member;
  std::string replacement;
  std::int32_t kind;
  std::size_t field;
  std::string diagnostic;
};

// Replaces a member of pv with an item that is not a variable: a collection, a command or an
// array.
TEST_F(LookupTest, MemberThatIsNoVariableReportsOnce) {
  const std::vector<NotVariableCase> cases = {
      {"read_pv", "DIGITAL_UNITS", "rj", 9, 2, NotVariable("668, 94")},
      {"read_pv_output_info", "LOWER_RANGE_VALUE", "read_pv", 1, 6, NotVariable("998,142")},
      {"read_pv_current_and_percent_range", "PERCENT_RANGE", "dynamic_variables", 8, 3,
       NotVariable("694,131")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // The engine is shared by all cases, so earlier overrides and diagnostics are cleared before
    // each one.
    E().ClearLookupOverrides();
    E().Diagnostics().clear();
    E().ReplaceMember("pv", c.member, c.replacement, c.kind);
    // Each case is described after its own replacement.
    auto cmd = E().DescribeCommand(c.command);
    // Exactly one message is reported, the one for the replaced member.
    EXPECT_EQ(E().Diagnostics(), Strings{c.diagnostic});
    const auto& reply = OnlyTransaction(*cmd).reply;
    // The ASSERT keeps the indexing below inside the reply list.
    ASSERT_GT(reply->items.size(), c.field);
    // The field keeps kind 1 but has no reference.
    EXPECT_EQ(reply->items[c.field]->kind, 1);
    EXPECT_FALSE(reply->items[c.field]->ref);
  }
}

// A member replaced by another variable is taken as it is: the component has no list of the
// variables a member must name.
TEST_F(LookupTest, MemberResolvesToWhateverVariableTheCollectionNames) {
  // Out_Value is a variable, so it is accepted in place of Value_1, the last reply field.
  E().ReplaceMember("sv2", "DIGITAL_VALUE", "Out_Value", 0);
  auto cmd = E().DescribeCommand("read_dynamic_variables_and_pv_current");
  EXPECT_EQ(Fields(OnlyTransaction(*cmd).reply).back(), "Out_Value");
  // No diagnostic is reported for the replacement.
  EXPECT_TRUE(E().Diagnostics().empty());
}

// The engine operations of building one field, from its kind to its insertion, without the
// factory calls.
Strings FirstFieldBuilt(const Strings& log, const std::string& list) {
  // Collects the calls that build one field of the named list.
  Strings out;
  // Lines are skipped until the transaction's setter for the named list. That line itself is not
  // kept, and collection stops at the first insertion. Since fields are built last first, this
  // captures the list's last field.
  bool in = false;
  for (const auto& line : log) {
    if (!in) {
      in = line == "Transaction.Set" + list + "(<DataItemList>)";
      continue;
    }
    // Factory Create calls are dropped so that only the engine's lookup and setter calls remain.
    if (line.rfind("ComponentModel.Create", 0) == 0) continue;
    out.push_back(line);
    if (line.rfind("DataItemList.Add", 0) == 0) break;
  }
  return out;
}

// Describes the command once to warm up, then records a second description of it.
Strings Record(engine::Engine& e, const std::string& command) {
  e.DescribeCommand(command);  // the engine's own array and collection descriptions are ready
  // The log is cleared after the warm-up so it holds only the calls of the second description.
  e.Recording().log.clear();
  e.Recording().on = true;
  e.DescribeCommand(command);
  e.Recording().on = false;
  return e.Recording().log;
}

// read_pv's last reply field resolves in this order: the dynamic_variables array, its element 1,
// the member DIGITAL_VALUE of that element, and finally the reference to loc_pv_value.
TEST_F(LookupTest, MemberLookupsInOrder) {
  EXPECT_EQ(
      FirstFieldBuilt(Record(E(), "read_pv"), "Reply"),
      (Strings{"DataItem.SetKind(1)", R"(ItemRef.Init("dynamic_variables", 8))",
               "Kernel.GetArray(ref(dynamic_variables,8))", "ArrayItem.Entry()",
               "ItemEntry.IndexTarget()", "Kernel.GetElement(<Target>, 1)",
               "ItemEntry.MemberTarget()", R"(Kernel.GetMember(<Target>, "DIGITAL_VALUE"))",
               "ItemEntry.Ref()", "DataItem.SetRef(ref(loc_pv_value,0))", "DataItem.SetMask(0)",
               "Transaction.Reply()", "DataItemList.Add(<DataItem>, 1, 0)"}));
}

// With element 1 hidden, the member lookup never happens: the report is written twice and the
// reference is set to Nothing.
TEST_F(LookupTest, MissingElementSkipsTheMemberLookup) {
  E().HideElement("dynamic_variables", 1);
  const std::string report =
      R"(DiagnosticsLog.Report("00\\02\\0501\\UNIV5: 668,132: reference evaluates to Nothing"))";
  EXPECT_EQ(FirstFieldBuilt(Record(E(), "read_pv"), "Reply"),
            (Strings{"DataItem.SetKind(1)", R"(ItemRef.Init("dynamic_variables", 8))",
                     "Kernel.GetArray(ref(dynamic_variables,8))", "ArrayItem.Entry()",
                     "ItemEntry.IndexTarget()", "Kernel.GetElement(<Target>, 1)",
                     "ComponentModel.Diagnostics()", report, "ComponentModel.Diagnostics()", report,
                     "DataItem.SetRef(Nothing)", "DataItem.SetMask(0)", "Transaction.Reply()",
                     "DataItemList.Add(<DataItem>, 1, 0)"}));
}

// The element index is not fixed here. The value 48 is read from variable_array_index_write and
// then used as the index into variable_array_val_write, whose element 48 names Sensortype_0.
TEST_F(LookupTest, SelectedElementLookupsInOrder) {
  E().SetValue("variable_array_index_write", std::int32_t{48});
  EXPECT_EQ(
      FirstFieldBuilt(Record(E(), "write_unit_parameter"), "Request"),
      (Strings{"DataItem.SetKind(1)", R"(ItemRef.Init("variable_array_val_write", 8))",
               "Kernel.GetArray(ref(variable_array_val_write,8))", "ArrayItem.Entry()",
               R"(ItemRef.Init("variable_array_index_write", 0))",
               "Kernel.GetVariable(ref(variable_array_index_write,0))", "Variable.Value()",
               "ItemEntry.IndexTarget()", "Kernel.GetElement(<Target>, 48)", "ItemEntry.Ref()",
               "DataItem.SetRef(ref(Sensortype_0,0))", "DataItem.SetMask(0)",
               "Transaction.Request()", "DataItemList.Add(<DataItem>, 1, 0)"}));
}

// A kernel that answers like the engine's, except that it finds no array, or hands out member
// entries without a reference.
class DoctoredKernel : public host::Kernel {
 public:
  // The two flags choose which answers are altered; every other call is passed on to the real
  // kernel.
  DoctoredKernel(host::Ptr<host::Kernel> real, bool noArray, bool memberWithoutRef)
      : real_(std::move(real)), noArray_(noArray), memberWithoutRef_(memberWithoutRef) {}
  host::Ptr<host::Variable> GetVariable(host::Ptr<host::ItemRef> ref) override {
    return real_->GetVariable(ref);
  }
  host::Ptr<host::ArrayItem> GetArray(host::Ptr<host::ItemRef> ref) override {
    // With noArray set, every array lookup returns null.
    return noArray_ ? nullptr : real_->GetArray(ref);
  }
  host::Ptr<host::CollectionItem> GetCollection(host::Ptr<host::ItemRef> ref) override {
    return real_->GetCollection(ref);
  }
  host::Ptr<host::MethodItem> GetMethod(host::Ptr<host::ItemRef> ref) override {
    return real_->GetMethod(ref);
  }
  host::Ptr<host::ItemEntry> GetElement(host::Ptr<host::LookupTarget> target,
                                        const host::Variant& index) override {
    return real_->GetElement(target, index);
  }
  host::Ptr<host::ItemEntry> GetMember(host::Ptr<host::LookupTarget> target,
                                       const std::string& name) override {
    // Only entries that were found are wrapped, so a missing member still comes back as null.
    auto entry = real_->GetMember(target, name);
    return memberWithoutRef_ && entry ? std::make_shared<NoRefEntry>(entry) : entry;
  }

 private:
  // Forwards every call to the wrapped entry except Ref, which always returns null.
  class NoRefEntry : public host::ItemEntry {
   public:
    explicit NoRefEntry(host::Ptr<host::ItemEntry> e) : e_(std::move(e)) {}
    host::Ptr<host::ItemRef> Ref() override { return nullptr; }
    host::Ptr<host::Variable> AsVariable() override { return e_->AsVariable(); }
    host::Ptr<host::MethodItem> AsMethod() override { return e_->AsMethod(); }
    host::Ptr<host::LookupTarget> IndexTarget() override { return e_->IndexTarget(); }
    host::Ptr<host::LookupTarget> MemberTarget() override { return e_->MemberTarget(); }

   private:
    host::Ptr<host::ItemEntry> e_;
  };
  // The kernel that every unaltered call is forwarded to.
  host::Ptr<host::Kernel> real_;
  bool noArray_;
  bool memberWithoutRef_;
};

// Describes a command through a chosen kernel, bypassing the engine's own DescribeCommand. Each
// call creates a new command object.
host::HRESULT DescribeWith(engine::Engine& e, host::Ptr<host::Kernel> kernel,
                           const std::string& name, host::Ptr<host::Command>& obj) {
  obj = e.ModelObject()->CreateCommand();
  host::Ptr<host::Command> result;
  return e.component().model().ComputeCmdAttrs(kernel, e.ModelObject(), name, obj, &result);
}

// A member entry without a reference is no variable: reported, and the description goes on.
TEST_F(LookupTest, MemberEntryWithoutReferenceIsNoVariable) {
  host::Ptr<host::Command> obj;
  // Member entries lose their references while arrays are still found.
  auto kernel = std::make_shared<DoctoredKernel>(E().KernelObject(), false, true);
  ASSERT_EQ(DescribeWith(E(), kernel, "read_pv", obj), host::S_OK);
  // Both of read_pv's member-based fields report once each, from the last field to the first.
  EXPECT_EQ(E().Diagnostics(), (Strings{NotVariable("668,132"), NotVariable("668, 94")}));
  // The cast gives access to the reply list that was filled in despite the two reports.
  auto cmd = std::dynamic_pointer_cast<engine::CommandObj>(obj);
  ASSERT_TRUE(cmd);
  // Both affected fields are left without a reference, and the description still returns S_OK.
  EXPECT_EQ(Fields(OnlyTransaction(*cmd).reply),
            (Strings{"response_code", "device_status", "-", "-"}));
}

// An engine that cannot find a registered array fails the description with an error.
TEST_F(LookupTest, ArrayTheEngineDoesNotFindFailsTheDescription) {
  host::Ptr<host::Command> obj;
  // Every array lookup fails in this kernel.
  auto kernel = std::make_shared<DoctoredKernel>(E().KernelObject(), true, false);
  // Any command whose fields go through an array fails with E_POINTER.
  EXPECT_EQ(DescribeWith(E(), kernel, "read_unit_parameter", obj), host::E_POINTER);
  EXPECT_EQ(DescribeWith(E(), kernel, "read_pv", obj), host::E_POINTER);
  // Commands without array references do not ask for one.
  EXPECT_EQ(DescribeWith(E(), kernel, "read_message", obj), host::S_OK);
}

}  // namespace
