// Engine function 4002 against the simulated transmitter, as every engine installs it.
#include "device/ktr520.h"
#include "engine/codec.h"
#include "link/frame_link.h"
#include "link/in_process.h"
#include "methods/method_fixture.h"

namespace methods_test {
namespace {

// One call of function 4002: the argument passed, whether a device link is installed, the expected
// status folded to 0 or 1, and the offline copy afterwards.
struct FunctionCase {
  std::string title;
  Variant argument;
  bool connected;
  int status;          // 0 success, nonzero failure
  double offlineCopy;  // QZVsingleStorage__Channels_LOCAL afterwards
};

class Function4002 : public MethodTest, public ::testing::WithParamInterface<FunctionCase> {
 protected:
  // Each case gets a fresh simulator holding Channels 1. When the case is not connected, the
  // engine gets no device at all.
  void SetUp() override {
    MethodTest::SetUp();
    simulator_ = std::make_shared<device::Ktr520>();
    simulator_->SetNumber("Channels", 1);
    auto frames = std::make_shared<hartlink::InProcessLink>(simulator_);
    engine_->SetDevice(GetParam().connected
                           ? std::make_shared<engine::HartDeviceLink>(*engine_, frames)
                           : nullptr);
  }
  std::shared_ptr<device::Ktr520> simulator_;
};

// A body's environment is built for __QZV__init_download, and function 4002 is invoked through its
// UI view.
TEST_P(Function4002, LeavesTheTransmittersValueInTheOfflineCopy) {
  const FunctionCase& c = GetParam();
  SetAll({{"Channels", 0}, {"QZVsingleStorage__Channels_LOCAL", 0}});
  // A method's environment, as a body holds it.
  auto model = engine_->ModelObject();
  auto ref = model->CreateItemRef();
  ref->Init("__QZV__init_download", host::kMethodKind);
  auto object = model->GetMethodEnvironment(model->Items()->Find(ref), "__QZV__init_download");
  auto env = object->AsMethodEnvironment();

  object->AsMethodUi()->InvokeFunction(4002, c.argument);

  // Any nonzero status counts as 1.
  EXPECT_EQ(env->GetStatus() == 0 ? 0 : 1, c.status);
  EXPECT_EQ(env->GetInt("QZVsingleStorage__Channels_LOCAL"), c.offlineCopy);
  EXPECT_EQ(env->GetInt("Channels"), 0) << "the variable itself keeps the data set's value";
}

// Only the name Channels with a connected device succeeds and copies the simulator's 1. A missing
// device, the name tag or a number as argument all fail and leave the copy at 0.
INSTANTIATE_TEST_SUITE_P(
    Methods, Function4002,
    ::testing::Values(FunctionCase{"Channels", Variant("Channels"), true, 0, 1},
                      FunctionCase{"NoDevice", Variant("Channels"), false, 1, 0},
                      FunctionCase{"NoParameter", Variant("tag"), true, 1, 0},
                      FunctionCase{"NotAName", Variant(std::int16_t{16}), true, 1, 0}),
    [](const auto& p) { return p.param.title; });

// The simulator holds Channels 1 while the data set holds 0. The hook sends 144, 0, 15, 15, stops
// with abort process 1 and never sets the device's download_flag.
TEST_F(MethodTest, DownloadHookFindsAChannelMismatchWithTheSimulatedTransmitter) {
  auto simulator = std::make_shared<device::Ktr520>();
  simulator->SetNumber("KeyCode_Edit", device::kUnlockCode);
  simulator->SetNumber("write_protect", 0);
  simulator->SetNumber("Channels", 1);
  engine_->SetDevice(std::make_shared<engine::HartDeviceLink>(
      *engine_, std::make_shared<hartlink::InProcessLink>(simulator)));
  SetAll({{"__QZV__OnlineMode", 1},
          {"__QZV__abort_process", 0},
          {"Channels", 0},
          {"__QZVsingleStorage_KeyCode_Edit_offline", 738}});
  auto run = Run("__QZV__init_download");
  EXPECT_EQ(run.commands, (std::vector<int>{144, 0, 15, 15}));
  EXPECT_EQ(Get("__QZV__abort_process"), 1);
  EXPECT_EQ(Get("QZVsingleStorage__Channels_LOCAL"), 1);
  EXPECT_EQ(simulator->Number("download_flag"), 0);
}

}  // namespace
}  // namespace methods_test
