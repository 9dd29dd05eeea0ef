// The execution frame every method body shares: set-up, step check and abort sequence.
#include <algorithm>
#include <deque>

#include "methods/method_fixture.h"

namespace methods_test {
namespace {

using FrameTest = MethodTest;

// The steps recorded after the first line that starts with `from`.
std::vector<std::string> After(const std::vector<std::string>& steps, const std::string& from) {
  // Finds the first recorded step that begins with from; rfind with position 0 can only match at
  // the start of the string, so it works as a prefix test.
  auto it = std::find_if(steps.begin(), steps.end(),
                         [&](const std::string& s) { return s.rfind(from, 0) == 0; });
  // With no matching step the result is empty, so a comparison against a non-empty expectation
  // fails instead of reading past the end.
  if (it == steps.end()) return {};
  // The matching step itself is left out; only the steps that follow it are returned.
  return {it + 1, steps.end()};
}

// With one failing status and no abort methods registered, the body sends command 231, reads the
// failed status and ends without a single save. The abort list is still queried twice even though
// it holds nothing.
TEST_F(FrameTest, FailedStepWithoutAbortMethodsEndsTheBodyAtOnce) {
  SetAll({{"__QZV__OnlineMode", 1}, {"loc_ne107", 7}});
  // The first status the body checks is 1, which it treats as a failure.
  engine_->InjectStepStatuses({1});
  engine_->Recording().on = true;
  auto run = Run("ne107_data_preparation");
  EXPECT_EQ(run.commands, std::vector<int>{231});
  EXPECT_EQ(run.saves, 0);
  EXPECT_EQ(
      After(Steps(), "MethodEnvironment.SendCommand(231)"),
      (std::vector<std::string>{"MethodEnvironment.GetStatus()", "MethodEnvironment.AbortMethods()",
                                "MethodEnvironment.AbortMethods()"}));
  // The variable keeps its preset 7, so nothing after the failed step wrote it.
  EXPECT_EQ(Get("loc_ne107"), 7);
}

// Once command 38 fails, the two registered abort methods run in their listed order. Each is found
// in the registry and gets its own environment, the three mask calls and a save. After both have
// run, the list is fetched again and each entry is looked up through the kernel.
TEST_F(FrameTest, AbortMethodsRunInOrderAsAbortRunsThenAreLookedUpAgain) {
  Set("__QZV__OnlineMode", 1);
  engine_->SetAbortMethods("HO_Method_ResetConfigChanged_1",
                           {"post_read_Channels", "post_edit_Channels"});
  engine_->InjectStepStatuses({1});
  engine_->Recording().on = true;
  auto run = Run("HO_Method_ResetConfigChanged_1");

  // The body comes first, then the abort entries in exactly the order they were registered.
  EXPECT_EQ(run.methodsRun, (std::vector<std::string>{"HO_Method_ResetConfigChanged_1",
                                                      "post_read_Channels", "post_edit_Channels"}));
  const auto steps = After(Steps(), "MethodEnvironment.SendCommand(38)");
  const std::vector<std::string> expected{
      "MethodEnvironment.GetStatus()",
      "MethodEnvironment.AbortMethods()",
      "ItemRegistry.Find(ref(post_read_Channels,4))",
      "ComponentModel.GetMethodEnvironment(<ItemEntry>, \"post_read_Channels\")",
      "MethodEnvironment.SetMaskA(255, 0)",
      "MethodEnvironment.SetMaskB(0)",
      "MethodEnvironment.SetMaskC(255, 0)",
      "MethodEnvironment.SaveValues()",
      "ItemRegistry.Find(ref(post_edit_Channels,4))",
      "ComponentModel.GetMethodEnvironment(<ItemEntry>, \"post_edit_Channels\")",
      "MethodEnvironment.SetMaskA(255, 0)",
      "MethodEnvironment.SetMaskB(0)",
      "MethodEnvironment.SetMaskC(255, 0)",
      "MethodEnvironment.Assign(\"QZVsingleStorage__Channels_LOCAL\", \"Channels\")",
      "MethodEnvironment.SaveValues()",
      "MethodEnvironment.AbortMethods()",
      "Kernel.GetMethod(ref(post_read_Channels,4))",
      "Kernel.GetMethod(ref(post_edit_Channels,4))",
  };
  EXPECT_EQ(steps, expected);
  // Each abort entry is viewed as a method before it runs.
  const auto& log = engine_->Recording().log;
  // Counts lines in the engine's full recording log rather than in Steps(): two abort entries must
  // give exactly two AsMethod calls.
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(),
                    [](const std::string& l) { return l.rfind("ItemEntry.AsMethod", 0) == 0; }),
      2);
}

// Traced with five failing statuses, command 38 fails and starts the abort list.
// ST_Method_ResetSensorMinMaxValues_1 then runs as an abort and sends command 145 four times
// although each one fails. Its own abort entry, post_edit_Channels, never runs, so only two
// methods are recorded.
TEST_F(FrameTest, AnAbortRunCarriesOnPastFailuresAndStartsNoAbortOfItsOwn) {
  Set("__QZV__OnlineMode", 1);
  engine_->SetAbortMethods("HO_Method_ResetConfigChanged_1",
                           {"ST_Method_ResetSensorMinMaxValues_1"});
  engine_->SetAbortMethods("ST_Method_ResetSensorMinMaxValues_1", {"post_edit_Channels"});
  engine_->InjectStepStatuses({1, 1, 1, 1, 1});
  auto run = Run("HO_Method_ResetConfigChanged_1");
  EXPECT_EQ(run.commands, (std::vector<int>{38, 145, 145, 145, 145}));
  EXPECT_EQ(run.methodsRun, (std::vector<std::string>{"HO_Method_ResetConfigChanged_1",
                                                      "ST_Method_ResetSensorMinMaxValues_1"}));
}

// One run of ST_Method_ResetSensorMinMaxValues_1: whether it is started as an abort run, the
// commands it must send, and whether both indicators end reset to 0.
struct InAbortCase {
  bool inAbort;
  std::vector<int> commands;
  bool sensor2Reset;
};

class InAbortRun : public MethodTest, public ::testing::WithParamInterface<InAbortCase> {};

// With statuses 0, 1, 1, 1, the first 145 succeeds and the second fails. In a normal run the body
// stops there, runs post_read_Channels and leaves the indicators alone. In an abort run it sends
// all four 145 commands, runs nothing more and zeroes both indicators.
TEST_P(InAbortRun, StatusesAreIgnoredOnlyInAnAbortRun) {
  const InAbortCase& c = GetParam();
  SetAll({{"__QZV__OnlineMode", 1}, {"Max_Indicator_1", 55.5}, {"Min_Indicator_1", -5.5}});
  engine_->SetAbortMethods("ST_Method_ResetSensorMinMaxValues_1", {"post_read_Channels"});
  engine_->InjectStepStatuses({0, 1, 1, 1});
  // The second argument starts the body as an abort run.
  auto run = Run("ST_Method_ResetSensorMinMaxValues_1", c.inAbort);
  EXPECT_EQ(run.commands, c.commands);
  EXPECT_EQ(run.methodsRun.size(), c.inAbort ? 1u : 2u);
  EXPECT_EQ(Get("Max_Indicator_1"), c.sensor2Reset ? 0.0 : 55.5);
  EXPECT_EQ(Get("Min_Indicator_1"), c.sensor2Reset ? 0.0 : -5.5);
}

INSTANTIATE_TEST_SUITE_P(Frame, InAbortRun,
                         ::testing::Values(InAbortCase{false, {145, 145}, false},
                                           InAbortCase{true, {145, 145, 145, 145}, true}));

// Runs every method-kind item in the registry. Each one's first three environment calls must be
// the mask set-up, except the two names below, which must make no SetMask call at all during their
// run.
TEST_F(FrameTest, EveryBodyButTwoStartsWithTheMaskSetUp) {
  const std::vector<std::string> masks{"MethodEnvironment.SetMaskA(255, 0)",
                                       "MethodEnvironment.SetMaskB(0)",
                                       "MethodEnvironment.SetMaskC(255, 0)"};
  for (const auto& item : engine_->Items()) {
    if (item.kind != host::kMethodKind) continue;
    // Cleared for each item, so Steps() holds only the current item's run.
    engine_->Recording().log.clear();
    engine_->Recording().on = true;
    Run(item.name);
    engine_->Recording().on = false;
    std::vector<std::string> first;
    for (const auto& s : Steps()) {
      // Keeps only the first three MethodEnvironment steps and ignores calls on other objects such
      // as ItemRegistry.
      if (s.rfind("MethodEnvironment.", 0) == 0 && first.size() < 3) first.push_back(s);
    }
    const bool skips =
        item.name == "post_edit_Channels_LOCAL" || item.name == "post_edit_function_mode";
    if (skips) {
      for (const auto& s : Steps()) EXPECT_EQ(s.find("SetMask"), std::string::npos) << item.name;
    } else {
      EXPECT_EQ(first, masks) << item.name;
    }
  }
}

// Command 38 fails and the abort sequence reaches PV_Mode, which is listed but is no registered
// method. The run then throws EngineError instead of ending with a status.
TEST_F(FrameTest, AnAbortEntryThatIsNoRegisteredMethodFailsTheRun) {
  Set("__QZV__OnlineMode", 1);
  engine_->SetAbortMethods("HO_Method_ResetConfigChanged_1", {"PV_Mode"});
  engine_->InjectStepStatuses({1});
  EXPECT_THROW(Run("HO_Method_ResetConfigChanged_1"), engine::EngineError);
}

// ------------------------------------------------------------ environments missing a view

// The engine's environment object with one of its views withheld.
class PartialEnvironment : public host::MethodEnvironmentObject {
 public:
  // env_ and ui_ decide whether AsMethodEnvironment and AsMethodUi forward to inner_ or return
  // nullptr.
  PartialEnvironment(host::Ptr<host::MethodEnvironmentObject> inner, bool env, bool ui)
      : inner_(std::move(inner)), env_(env), ui_(ui) {}
  host::Ptr<host::MethodEnvironment> AsMethodEnvironment() override {
    return env_ ? inner_->AsMethodEnvironment() : nullptr;
  }
  host::Ptr<host::MethodUi> AsMethodUi() override { return ui_ ? inner_->AsMethodUi() : nullptr; }

 private:
  host::Ptr<host::MethodEnvironmentObject> inner_;
  bool env_;
  bool ui_;
};

// The engine's component model, handing out partial environments.
class PartialModel : public host::ComponentModel {
 public:
  // Forwards every call to inner_ except GetMethodEnvironment, which wraps the engine's
  // environment in a PartialEnvironment carrying the same two flags.
  PartialModel(host::Ptr<host::ComponentModel> inner, bool env, bool ui)
      : inner_(std::move(inner)), env_(env), ui_(ui) {}
  host::Ptr<host::ItemRegistry> Items() override { return inner_->Items(); }
  host::Ptr<host::DiagnosticsLog> Diagnostics() override { return inner_->Diagnostics(); }
  host::Ptr<host::MethodEnvironmentObject> GetMethodEnvironment(host::Ptr<host::ItemEntry> obj,
                                                                const std::string& name) override {
    return std::make_shared<PartialEnvironment>(inner_->GetMethodEnvironment(obj, name), env_, ui_);
  }
// Generates a forwarding Create override for each listed type, so the wrapped model can still
// build refs, lists and items.
#define DELEGATE(Type) \
  host::Ptr<host::Type> Create##Type() override { return inner_->Create##Type(); }
  DELEGATE(ItemRef)
  DELEGATE(CommandRefList)
  DELEGATE(RefList)
  DELEGATE(Variable)
  DELEGATE(TypeInfo)
  DELEGATE(EnumItem)
  DELEGATE(BitEnumItem)
  DELEGATE(StatusInfo)
  DELEGATE(OutputStatusList)
  DELEGATE(OutputStatus)
  DELEGATE(Command)
  DELEGATE(Transaction)
  DELEGATE(DataItemList)
  DELEGATE(DataItem)
  DELEGATE(ResponseCodeList)
  DELEGATE(ResponseCode)
  DELEGATE(Menu)
  DELEGATE(MenuItemList)
  DELEGATE(MenuItem)
  DELEGATE(MethodItem)
  DELEGATE(Relation)
  DELEGATE(ArrayItem)
  DELEGATE(ElementList)
  DELEGATE(Element)
  DELEGATE(CollectionItem)
  DELEGATE(MemberList)
  DELEGATE(Member)
  DELEGATE(LocalArray)
#undef DELEGATE

 private:
  host::Ptr<host::ComponentModel> inner_;
  bool env_;
  bool ui_;
};

// The parameter is (env, ui): which of the two views the environment still offers.
class MissingView : public MethodTest,
                    public ::testing::WithParamInterface<std::pair<bool, bool>> {};

// Withholding either view makes ExecuteMethodBody return kNoInterface before the body touches the
// environment, so no MethodEnvironment step is recorded.
TEST_P(MissingView, FailsTheCallBeforeAnyStep) {
  const auto [env, ui] = GetParam();
  auto model = std::make_shared<PartialModel>(engine_->ModelObject(), env, ui);
  auto ref = model->CreateItemRef();
  ref->Init("post_read_Channels", host::kMethodKind);
  host::Ptr<host::ItemEntry> obj = model->Items()->Find(ref);
  host::VBool inAbort = host::kFalse;
  engine_->Recording().on = true;
  // Called directly instead of through Run, so that the partial model, not the engine's own,
  // reaches the body.
  const host::HRESULT hr = engine_->component().model().ExecuteMethodBody(
      engine_->KernelObject(), model, "post_read_Channels", obj, inAbort);
  EXPECT_EQ(hr, host::kNoInterface);
  // rfind at position 0 returns npos for every step that does not start with the prefix.
  for (const auto& s : Steps()) EXPECT_EQ(s.rfind("MethodEnvironment.", 0), std::string::npos) << s;
}

// Each case withholds exactly one of the two views.
INSTANTIATE_TEST_SUITE_P(Frame, MissingView,
                         ::testing::Values(std::pair{false, true}, std::pair{true, false}));

// A body uses the kernel only in its abort sequence.
class WithoutKernel : public MethodTest {
 protected:
  // Finds the method through the engine's model and runs its body with a null kernel and inAbort
  // false.
  host::HRESULT Execute(const std::string& name) {
    auto model = engine_->ModelObject();
    auto ref = model->CreateItemRef();
    ref->Init(name, host::kMethodKind);
    host::Ptr<host::ItemEntry> obj = model->Items()->Find(ref);
    host::VBool inAbort = host::kFalse;
    return engine_->component().model().ExecuteMethodBody(nullptr, model, name, obj, inAbort);
  }
};

// With key code 1234 and write protection 0 in the data set, post_edit_KeyCode_Edit_offline
// succeeds without a kernel and sets the offline write protection to 1.
TEST_F(WithoutKernel, ABodyThatDoesNotAbortRuns) {
  SetAll({{"__QZVsingleStorage_KeyCode_Edit_offline", 1234},
          {"__QZVsingleStorage_write_protect_offline", 0}});
  EXPECT_EQ(Execute("post_edit_KeyCode_Edit_offline"), host::S_OK);
  EXPECT_EQ(Get("__QZVsingleStorage_write_protect_offline"), 1);

  // Steps that succeed need no kernel either.
  Set("__QZV__OnlineMode", 1);
  engine_->Recording().on = true;
  EXPECT_EQ(Execute("HO_Method_ResetConfigChanged_1"), host::S_OK);
  const auto steps = Steps();
  EXPECT_NE(std::find(steps.begin(), steps.end(), "MethodEnvironment.SendCommand(38)"),
            steps.end());
}

// Command 38 fails, so the abort sequence runs post_edit_Channels. It then needs the kernel for
// its look-up, and the call returns E_POINTER.
TEST_F(WithoutKernel, AnAbortSequenceFailsTheCallWhereItNeedsTheKernel) {
  Set("__QZV__OnlineMode", 1);
  engine_->SetAbortMethods("HO_Method_ResetConfigChanged_1", {"post_edit_Channels"});
  engine_->InjectStepStatuses({1});
  engine_->Recording().on = true;
  EXPECT_EQ(Execute("HO_Method_ResetConfigChanged_1"), host::E_POINTER);
  // The abort method ran before its look-up through the kernel.
  const auto steps = Steps();
  EXPECT_NE(std::find(steps.begin(), steps.end(),
                      "MethodEnvironment.Assign(\"QZVsingleStorage__Channels_LOCAL\", "
                      "\"Channels\")"),
            steps.end());
  void* p = nullptr;
  // The error text is read back through the model's IErrorSource view.
  ASSERT_EQ(engine_->component().model().QueryInterface(host::IID_IErrorSource, &p), host::S_OK);
  auto* errors = static_cast<host::IErrorSource*>(p);
  host::ErrorInfo info;
  EXPECT_EQ(errors->GetErrorInfo(&info), host::S_OK);
  EXPECT_EQ(info.description, "Missing kernel");
  errors->Release();
}

// Names are matched with case: Post_Read_Channels is not post_read_Channels, so nothing is
// recorded and nothing is saved.
TEST_F(FrameTest, AnUnknownNameRunsNothing) {
  engine_->Recording().on = true;
  auto run = Run("Post_Read_Channels");
  EXPECT_TRUE(Steps().empty());
  EXPECT_EQ(run.saves, 0);
}

}  // namespace
}  // namespace methods_test
