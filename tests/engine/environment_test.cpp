// The engine's method environment: staged writes, saving, reads of unknown names, statuses.
#include <gtest/gtest.h>

#include "hart/wire.h"
#include "support/fixture.h"

namespace {

using host::Variant;

class Environment : public testsupport::EngineTest {
 protected:
  // Gets the environment for the named method; the same object must also offer the method-UI
  // interface.
  std::shared_ptr<host::MethodEnvironment> Env(const std::string& method = "m") {
    auto obj = E().ModelObject()->GetMethodEnvironment(nullptr, method);
    EXPECT_NE(obj->AsMethodUi(), nullptr);
    return obj->AsMethodEnvironment();
  }
  // Reads through the kernel with a kind-0 item reference, which is what the component sees;
  // E().GetValue reads the data set instead.
  Variant KernelValue(const std::string& name) {
    auto ref = E().ModelObject()->CreateItemRef();
    ref->Init(name, 0);
    return E().KernelObject()->GetVariable(ref)->Value();
  }
};

TEST_F(Environment, WritesAreStagedUntilSaved) {
  E().SetValue("PV_Mode", Variant(std::int16_t{4}));
  auto env = Env();
  env->SetInt("PV_Mode", 32);
  EXPECT_EQ(env->GetInt("PV_Mode"), 32);
  // After SetInt, the kernel already shows 32 while the data set keeps 4 until SaveValues.
  EXPECT_EQ(KernelValue("PV_Mode"), Variant(std::int16_t{32})) << "the component sees the run";
  EXPECT_EQ(E().GetValue("PV_Mode"), Variant(std::int16_t{4})) << "not yet in the data set";
  env->SaveValues();
  EXPECT_EQ(E().GetValue("PV_Mode"), Variant(std::int16_t{32}));
}

TEST_F(Environment, ConversionsAndUnknownNames) {
  auto env = Env();
  // Names that are not variables read as zero rather than throwing.
  EXPECT_EQ(env->GetInt("names_no_variable"), 0);
  EXPECT_EQ(env->GetLong("names_no_variable"), 0);
  EXPECT_EQ(env->GetFloat("names_no_variable"), 0.0f);
  env->SetFloat("Bias_0", 1.25f);
  EXPECT_EQ(env->GetFloat("Bias_0"), 1.25f);
  // the "not available" float read from the wire keeps its pattern through a method
  E().SetValue("Bias_1", Variant(hart::BitsFloat(hart::kNotANumberBits)));
  // The bits are compared because a NaN never equals itself; the pattern read from the wire must
  // come through GetFloat unchanged.
  EXPECT_EQ(hart::FloatBits(env->GetFloat("Bias_1")), hart::kNotANumberBits);
  env->SetLong("x", 70000);
  EXPECT_EQ(env->GetLong("x"), 70000);
  // GetInt gives the 16-bit view: 70000 - 65536 = 4464.
  EXPECT_EQ(env->GetInt("x"), static_cast<std::int16_t>(70000)) << "16-bit view of a wide value";
  env->Assign("y", "x");
  EXPECT_EQ(env->GetLong("y"), 70000);
  E().SetValue("text", Variant("abc"));
  // A text value cannot be read as an integer.
  EXPECT_THROW(env->GetInt("text"), host::HostError);
}

TEST_F(Environment, StepStatusesFollowInjectionThenTheRealOutcome) {
  auto env = Env();
  // Injected statuses are used one per step, in order; once they run out, the status is the step's
  // real result, 0 for the third message and nonzero for a command sent with no device.
  E().InjectStepStatuses({0, 5});
  env->ShowMessage("first", 0);
  EXPECT_EQ(env->GetStatus(), 0);
  env->ShowMessage("second", 0);
  EXPECT_EQ(env->GetStatus(), 5);
  env->ShowMessage("third", 0);
  EXPECT_EQ(env->GetStatus(), 0);
  env->SendCommand(1);  // no device: the step fails
  EXPECT_NE(env->GetStatus(), 0);
}

TEST_F(Environment, AbortMethodsAreTheEnginesListForThatMethod) {
  E().SetAbortMethods("m", {"a", "b"});
  auto refs = Env("m")->AbortMethods();
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0]->Name(), "a");
  EXPECT_EQ(refs[1]->Name(), "b");
  // Abort methods come back as references of kind 4, in the order they were registered.
  EXPECT_EQ(refs[1]->Kind(), 4);
  EXPECT_TRUE(Env("other")->AbortMethods().empty());
}

TEST_F(Environment, FunctionsRunByNumberAndUnknownOnesFail) {
  // Registers function 4002: it writes its argument to "seen", reports status 0 and returns 9.
  E().SetFunction(
      4002, [](engine::Engine&, engine::ValueAccess& values, const Variant& arg, int& status) {
        values.Set("seen", arg);
        status = 0;
        return Variant(std::int16_t{9});
      });
  auto obj = E().ModelObject()->GetMethodEnvironment(nullptr, "m");
  auto ui = obj->AsMethodUi();
  auto env = obj->AsMethodEnvironment();
  EXPECT_EQ(ui->InvokeFunction(4002, Variant("Channels")), Variant(std::int16_t{9}));
  EXPECT_EQ(env->GetStatus(), 0);
  // A value written through ValueAccess is visible through the kernel.
  EXPECT_EQ(KernelValue("seen"), Variant("Channels"));
  // An unregistered function number leaves a nonzero status.
  ui->InvokeFunction(1234, Variant());
  EXPECT_NE(env->GetStatus(), 0);
}

}  // namespace
