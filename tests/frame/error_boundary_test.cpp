// Errors raised inside an item procedure reach the engine as a failed call with the error's
// number, source and description; nothing thrown crosses the library boundary.
#include <gtest/gtest.h>

#include "support/fixture.h"

namespace {

using host::Variant;

// A variable whose value cannot be read: the engine operation itself fails.
class FailingVariable : public engine::VariableObj {
 public:
  FailingVariable() : VariableObj(nullptr, nullptr) {}
  Variant Value() override {
    throw host::HostError(-2147217900, "engine.Kernel", "the device value is unavailable");
  }
};

class ErrorBoundary : public testsupport::EngineTest {
 protected:
  host::ErrorInfo LastError() {
    void* p = nullptr;
    EXPECT_EQ(component_->model().QueryInterface(host::IID_IErrorSource, &p), host::S_OK);
    auto* errors = static_cast<host::IErrorSource*>(p);
    host::ErrorInfo info;
    EXPECT_EQ(errors->GetErrorInfo(&info), host::S_OK);
    errors->Release();
    return info;
  }
  host::HRESULT DescribeRaw(const std::string& name) {
    auto v = std::make_shared<engine::VariableObj>(nullptr, nullptr);
    host::Ptr<host::Variable> io = v, result;
    return component_->model().ComputeVarAttrs(E().KernelObject(), E().ModelObject(), name, io,
                                               &result);
  }
};

// `write_protect` reads the online mode to decide its class.
TEST_F(ErrorBoundary, AFailingEngineOperationFailsTheCallWithItsDetails) {
  E().OverrideVariable("__QZV__OnlineMode", std::make_shared<FailingVariable>());
  EXPECT_EQ(DescribeRaw("write_protect"), -2147217900);
  auto info = LastError();
  EXPECT_EQ(info.number, -2147217900);
  EXPECT_EQ(info.source, "engine.Kernel");
  EXPECT_EQ(info.description, "the device value is unavailable");
  EXPECT_THROW(E().DescribeVariable("write_protect"), engine::EngineError);
}

TEST_F(ErrorBoundary, ATextComparedAsANumberIsATypeMismatch) {
  E().SetValue("__QZV__OnlineMode", Variant("online"));
  EXPECT_EQ(DescribeRaw("write_protect"), host::kTypeMismatch);
  EXPECT_EQ(LastError().number, host::kTypeMismatch);
  // The same call succeeds again once the value is a number.
  E().SetValue("__QZV__OnlineMode", Variant(std::int16_t{1}));
  EXPECT_EQ(DescribeRaw("write_protect"), host::S_OK);
}

}  // namespace
