// Online work a page does against the simulated transmitter: live values read with the fewest
// commands, and a method whose message the user answers (Abort takes the method's abort path).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/ktr520.h"
#include "engine/transfer.h"
#include "link/in_process.h"
#include "support/fixture.h"

namespace {

class OnlineWork : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    device_ = std::make_shared<device::Ktr520>();
    transfer_ =
        std::make_unique<engine::Transfer>(E(), std::make_shared<hartlink::InProcessLink>(device_));
    ASSERT_TRUE(transfer_->Upload().ok);
  }
  std::shared_ptr<device::Ktr520> device_;
  std::unique_ptr<engine::Transfer> transfer_;
};

TEST_F(OnlineWork, LiveValuesComeWithOneCommandForAllItCarries) {
  device_->SetProcessTemperature(0, 31.25);
  device_->SetProcessTemperature(1, 40.5);
  const std::vector<std::string> measured = {"Out_Value", "Out_Value_4_20", "Out_Value_Percent",
                                             "Value_0",   "Value_1",        "RJ_Value"};
  const auto read = transfer_->ReadVariables(measured);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.read, measured);
  EXPECT_TRUE(read.unread.empty());
  // Command 3 carries both sensor values and the junction; the PV, its current and its percent
  // have a parameter read each and no command in common.
  EXPECT_EQ(read.commands, 4u);
  for (const auto& name : measured) {
    EXPECT_FLOAT_EQ(static_cast<float>(E().GetValue(name).AsDouble()),
                    static_cast<float>(device_->Number(name)))
        << name;
  }
  EXPECT_FLOAT_EQ(static_cast<float>(E().GetValue("Value_0").AsDouble()), 31.25f);

  // The same command is not sent twice for the values it carries; a name no command reads is
  // said so and costs nothing.
  const auto sensors =
      transfer_->ReadVariables({"Value_0", "Value_1", "RJ_Value", "Value_0", "__QZV__OnlineMode"});
  EXPECT_EQ(sensors.commands, 1u);
  EXPECT_EQ(sensors.read, (std::vector<std::string>{"Value_0", "Value_1", "RJ_Value"}));
  EXPECT_EQ(sensors.unread, (std::vector<std::string>{"__QZV__OnlineMode"}));
}

TEST_F(OnlineWork, AMessageAnsweredWithAbortRunsTheAbortMethods) {
  E().SetAbortMethods("read_certificates", {"post_read_Channels"});
  std::vector<std::string> asked;
  auto run = transfer_->RunOnline("read_certificates", [&](const std::string& text) {
    asked.push_back(text);
    return false;
  });
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(run.run.messages, asked);
  EXPECT_EQ(run.error, engine::kCancelledByUser);
  EXPECT_EQ(run.run.methodsRun,
            (std::vector<std::string>{"read_certificates", "post_read_Channels"}));

  // Continue: the same method runs to its end, no abort method.
  run = transfer_->RunOnline("read_certificates", [](const std::string&) { return true; });
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.run.messages.size(), 1u);
  EXPECT_EQ(run.run.methodsRun, (std::vector<std::string>{"read_certificates"}));

  // Without an answer every message is acknowledged, and the answer of a run is gone with it.
  run = transfer_->RunOnline("read_certificates");
  EXPECT_EQ(run.error, "");
}

}  // namespace
