// Faults on the wire during upload and download over HART-IP: a request dropped, answered past
// the reply timeout, answered with a corrupted or truncated frame, refused with each error
// response code, or the connection cut — at every request of the transfer for the faults that
// cost no waiting, at the first, a middle and the last request for the others. Each time the
// transfer stops with a message, a hook whose step failed runs its abort sequence and sends
// nothing more, a transmitter unlocked for the download is locked again with its download
// flag cleared, and hartdd leaves the data set file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "device/ktr520.h"
#include "engine/dataset.h"
#include "engine/transfer.h"
#include "link/hart_ip.h"
#include "link/in_process.h"
#include "reliability/fault_proxy.h"
#include "support/fixture.h"

namespace {

using namespace std::chrono_literals;
using engine::Variant;
using reliability::Fault;
using reliability::FaultPlan;
using reliability::FaultProxy;

constexpr std::uint16_t kCustomerCode = 1234;
constexpr auto kReplyTimeout = 600ms;  // far beyond any answer on loopback
// The error response codes of HART a transmitter may refuse a command with.
constexpr std::uint8_t kErrorCodes[] = {2, 3, 4, 5, 6, 7, 9, 16, 32, 64};

struct Outcome {
  engine::TransferSummary summary;
  int pdus = 0;
  int faultedCommand = -1;
  std::vector<std::string> log;  // what the component asked of the engine
};

class FaultInjection : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The data set: uploaded from a transmitter locked with the customer's code, then edited
    // offline, with the key code that releases the transmitter for the download.
    auto device = Device();
    engine::ApplyDefaults(E());
    {
      engine::Transfer t(E(), std::make_shared<hartlink::InProcessLink>(device));
      ASSERT_TRUE(t.Upload().ok);
    }
    E().SetValue("__QZV__OnlineMode", Variant(std::int32_t{0}));
    E().SetValue("Out_Damping", Variant(7.5f));
    E().SetValue("tag", Variant("TT-FAULT"));
    E().SetValue("__QZVsingleStorage_KeyCode_Edit_offline", Variant(std::int32_t{738}));
    dataSet_ = E().Values();
  }

  static std::shared_ptr<device::Ktr520> Device() {
    auto d = std::make_shared<device::Ktr520>();
    d->SetNumber("KeyCode_Edit", kCustomerCode);
    return d;
  }

  // One transfer from the prepared data set to a fresh transmitter, through the proxy.
  Outcome Run(bool upload, const FaultPlan& plan) {
    for (const auto& [name, value] : std::map<std::string, Variant>(E().Values())) {
      E().ClearValue(name);
    }
    for (const auto& [name, value] : dataSet_) E().SetValue(name, value);
    device_ = Device();
    hartlink::HartIpServer server(device_);
    FaultProxy proxy(server.Port(), plan);
    hartlink::HartIpClientOptions o;
    o.connectTimeout = 1000ms;
    o.replyTimeout = kReplyTimeout;
    auto client = std::make_shared<hartlink::HartIpClient>("127.0.0.1", proxy.Port(), o);

    Outcome out;
    auto& rec = E().Recording();
    rec.log.clear();
    rec.on = true;
    {
      engine::Transfer t(E(), client);
      out.summary = upload ? t.Upload() : t.Download();
    }
    rec.on = false;
    out.log = rec.log;
    rec.log.clear();
    out.pdus = proxy.Pdus();
    out.faultedCommand = proxy.FaultedCommand();
    return out;
  }

  // The checks every faulted transfer must pass.
  void ExpectStoppedCleanly(const Outcome& o, bool upload, const FaultPlan& plan) {
    const auto& s = o.summary;
    SCOPED_TRACE(std::string(upload ? "upload" : "download") + ", " +
                 reliability::FaultName(plan.fault) + " at request " + std::to_string(plan.atPdu) +
                 " (command " + std::to_string(o.faultedCommand) + "): " + s.error);
    ASSERT_GE(o.faultedCommand, 0) << "the fault never happened";
    EXPECT_FALSE(s.ok) << "the transfer went on as if nothing happened";
    EXPECT_TRUE(!s.error.empty() || s.abortCode != 0) << "stopped without a message";

    // A hook whose step failed ran its abort sequence right after the step check, and sent
    // and saved nothing after it.
    const auto abort = std::find(o.log.begin(), o.log.end(), "MethodEnvironment.AbortMethods()");
    if (s.error.rfind("__QZV__", 0) == 0) {
      ASSERT_NE(abort, o.log.end()) << "no abort sequence ran";
      ASSERT_NE(abort, o.log.begin());
      EXPECT_EQ(*(abort - 1), "MethodEnvironment.GetStatus()");
      for (auto it = abort; it != o.log.end(); ++it) {
        if (it->rfind("ComponentModel.GetMethodEnvironment", 0) == 0) break;
        EXPECT_EQ(it->rfind("MethodEnvironment.SendCommand", 0), std::string::npos) << *it;
        EXPECT_NE(*it, "MethodEnvironment.SaveValues()");
      }
    }

    if (!upload) {
      // Put back as it was (locked with its own code, no download in progress), or the
      // message says it could not be. Where the link works again at once, it must be.
      const bool back = device_->WriteProtected() &&
                        device_->Number("KeyCode_Edit") == kCustomerCode &&
                        device_->Number("download_flag") == 0;
      const bool linkRecovers = plan.fault != Fault::Delay && plan.fault != Fault::Disconnect;
      if (linkRecovers) {
        EXPECT_TRUE(back) << "the transmitter was not put back: locked "
                          << device_->WriteProtected() << ", key code "
                          << device_->Number("KeyCode_Edit") << ", download flag "
                          << device_->Number("download_flag");
      } else if (!back) {
        EXPECT_FALSE(s.restored);
        EXPECT_NE(s.error.find("could not be put back"), std::string::npos)
            << "the transmitter is left unlocked without a word";
      }
    }
  }

  std::map<std::string, Variant> dataSet_;
  std::shared_ptr<device::Ktr520> device_;
};

TEST_F(FaultInjection, CleanTransfersThroughTheProxy) {
  for (bool upload : {true, false}) {
    const Outcome o = Run(upload, {});
    EXPECT_TRUE(o.summary.ok) << o.summary.error << o.summary.abortMessage;
    EXPECT_GT(o.pdus, 3);
    EXPECT_EQ(std::count(o.log.begin(), o.log.end(), "MethodEnvironment.AbortMethods()"), 0);
  }
  EXPECT_TRUE(device_->WriteProtected());
  EXPECT_EQ(device_->Text("tag"), "TT-FAULT");
}

TEST_F(FaultInjection, ABrokenOrRefusedAnswerAtEveryRequest) {
  for (bool upload : {true, false}) {
    const int pdus = Run(upload, {}).pdus;
    for (int at = 1; at <= pdus; ++at) {
      // A reply lost after the transmitter acted, and a refusal it never acted on.
      for (Fault f : {Fault::Corrupt, Fault::ResponseCode}) {
        FaultPlan plan;
        plan.fault = f;
        plan.atPdu = at;
        plan.responseCode = kErrorCodes[static_cast<std::size_t>(at) % std::size(kErrorCodes)];
        ExpectStoppedCleanly(Run(upload, plan), upload, plan);
        if (HasFailure()) return;
      }
    }
  }
}

TEST_F(FaultInjection, EachErrorResponseCode) {
  for (bool upload : {true, false}) {
    const int pdus = Run(upload, {}).pdus;
    for (std::uint8_t code : kErrorCodes) {
      for (int at : {1, pdus / 2, pdus}) {
        FaultPlan plan;
        plan.fault = Fault::ResponseCode;
        plan.atPdu = at;
        plan.responseCode = code;
        const Outcome o = Run(upload, plan);
        ExpectStoppedCleanly(o, upload, plan);
        if (o.summary.error.find("response code") == std::string::npos &&
            o.summary.error.find("refused") == std::string::npos) {
          ADD_FAILURE() << "code " << int(code) << " not named: " << o.summary.error;
        }
      }
    }
  }
}

TEST_F(FaultInjection, DroppedTruncatedLateAndCutAnswers) {
  for (bool upload : {true, false}) {
    const int pdus = Run(upload, {}).pdus;
    for (Fault f : {Fault::Drop, Fault::Truncate, Fault::Delay, Fault::Disconnect}) {
      for (int at : {1, pdus / 2, pdus}) {
        FaultPlan plan;
        plan.fault = f;
        plan.atPdu = at;
        plan.delay = kReplyTimeout + 300ms;
        ExpectStoppedCleanly(Run(upload, plan), upload, plan);
      }
    }
  }
}

// hartdd against a transmitter behind the proxy: a transfer that stops leaves the data set file
// byte for byte as it was, and nothing beside it.
TEST(FaultInjectionCli, TheDataSetFileStaysAsItWas) {
  const std::string dir = testsupport::MakeTempDir("hartdd-faults");
  const std::string set = dir + "/set.json";
  ASSERT_EQ(clitest::Hartdd({"dataset", "new", set}, dir).code, 0);
  const std::string before = testsupport::ReadFile(set);
  std::vector<FaultPlan> plans;
  for (int at : {3, 20, 40}) plans.push_back({Fault::Corrupt, at, {}, 0});
  plans.push_back({Fault::ResponseCode, 30, {}, 16});
  plans.push_back({Fault::Disconnect, 25, {}, 0});
  for (const char* direction : {"upload", "download"}) {
    for (const auto& plan : plans) {
      SCOPED_TRACE(std::string(direction) + ", " + reliability::FaultName(plan.fault) +
                   " at request " + std::to_string(plan.atPdu));
      auto device = std::make_shared<device::Ktr520>();
      device->SetNumber("KeyCode_Edit", device::kUnlockCode);
      device->SetNumber("write_protect", 0);
      hartlink::HartIpServer server(device);
      FaultProxy proxy(server.Port(), plan);
      const auto r = clitest::Hartdd(
          {direction, set, "--device", "hart-ip://127.0.0.1:" + std::to_string(proxy.Port())}, dir);
      EXPECT_EQ(r.code, 1) << r.out << r.err;
      // Progress lines may come first; the error is the one last line.
      const auto start = r.err.rfind('\n', r.err.size() >= 2 ? r.err.size() - 2 : 0);
      const std::string last = r.err.substr(start == std::string::npos ? 0 : start + 1);
      EXPECT_EQ(last.rfind("hartdd: ", 0), 0u) << r.err;
      EXPECT_NE(last.find("set.json is unchanged"), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("hartdd: "), r.err.size() - last.size()) << r.err;
      EXPECT_EQ(testsupport::ReadFile(set), before);
      std::size_t files = 0;
      for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir)) ++files;
      EXPECT_EQ(files, 1u) << "something was left beside the data set";
    }
  }
  testsupport::RemoveTree(dir);
}

}  // namespace
