// Upload and download with the component's hooks and lists and the engine's standard
// functions against the simulated transmitter, in process and over HART-IP: a wrong device
// type, a locked transmitter unlocked with 738 and locked again, a channel mismatch.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "device/ktr520.h"
#include "engine/codec.h"
#include "link/frame_link.h"
#include "link/hart_ip.h"
#include "link/in_process.h"
#include "support/fixture.h"
#include "wire_helpers.h"

namespace {

using engine::HartDeviceLink;
using engine::Variant;
using wiretest::DataSet;

// Builds the 32-bit integer Variant that these tests pass to SetValue.
Variant Int(int v) { return Variant(static_cast<std::int32_t>(v)); }

// The universal commands that carry the variables the parameter commands do not.
const std::map<std::string, std::string> kReadBy = {
    {"tag", "read_tag_descriptor_date"},
    {"descriptor", "read_tag_descriptor_date"},
    {"date", "read_tag_descriptor_date"},
    {"message", "read_message"},
    {"manufacturer_id", "read_unique_identifier"},
    {"device_type", "read_unique_identifier"},
    {"transmitter_revision", "read_unique_identifier"},
    {"hardware_revision", "read_unique_identifier"},
    {"write_protect", "read_pv_output_info"},
    {"input_transfer_function", "read_pv_output_info"},
    {"sensor_lower_limit", "read_pv_sensor_info"},
    {"sensor_upper_limit", "read_pv_sensor_info"},
    {"sensor_minimum_span", "read_pv_sensor_info"},
    {"rj_unit", "read_dynamic_variables_and_pv_current"},
    {"DeviceStatus_command231", "read_diagnostic"},
    {"StatusInformation_command231", "read_diagnostic"},
};
// The download counterparts of kReadBy. A download-list variable found neither here nor in the
// write array fails the test in Download.
const std::map<std::string, std::string> kWrittenBy = {
    {"tag", "write_tag_descriptor_date"},
    {"descriptor", "write_tag_descriptor_date"},
    {"date", "write_tag_descriptor_date"},
    {"message", "write_message"},
};

// The bool parameter picks the link: true runs every test over HART-IP to a local server, and
// false talks to the simulated transmitter in process.
class Transfer : public testsupport::EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The device link is set on the engine before online mode is switched on. The two index maps are
  // built from the component's arrays once, so Upload and Download can look up each variable.
  void SetUp() override {
    EngineTest::SetUp();
    device_ = std::make_shared<device::Ktr520>();
    std::shared_ptr<hartlink::FrameLink> frames;
    if (GetParam()) {
      server_ = std::make_unique<hartlink::HartIpServer>(device_);
      hartlink::HartIpClientOptions o;
      // Gives each reply up to 1000 ms over loopback.
      o.replyTimeout = std::chrono::milliseconds(1000);
      frames = std::make_shared<hartlink::HartIpClient>("127.0.0.1", server_->Port(), o);
    } else {
      frames = std::make_shared<hartlink::InProcessLink>(device_);
    }
    link_ = std::make_shared<HartDeviceLink>(E(), frames);
    E().SetDevice(link_);
    E().SetValue("__QZV__OnlineMode", Int(1));
    // Turns each (index, name) element into name to index, so an element at index i naming X gives
    // readIndex_[X] = i.
    for (const auto& el : Array("variable_array_val_read")) readIndex_[el.second] = el.first;
    for (const auto& el : Array("variable_array_val_write")) writeIndex_[el.second] = el.first;
  }

  // Gives the array's elements in their order, each as its index and the name of the variable it
  // refers to.
  std::vector<std::pair<int, std::string>> Array(const std::string& name) {
    std::vector<std::pair<int, std::string>> out;
    const auto a = E().DescribeArray(name);
    for (const auto& el : a->elements->items) out.emplace_back(el->index, el->ref->Name());
    return out;
  }
  std::vector<std::string> MenuVariables(const std::string& menu) {
    std::vector<std::string> out;
    const auto m = E().DescribeMenu(menu);
    for (const auto& item : m->items->items) out.push_back(item->ref->Name());
    return out;
  }
  // Transacts against the engine's own values. A nonzero status is recorded as a test failure but
  // still returned, so a caller can assert on it.
  int Send(const std::string& command) {
    DataSet values(E());
    const int status = link_->Transact(*E().DescribeCommand(command), values);
    EXPECT_EQ(status, 0) << command << ": " << link_->LastError();
    return status;
  }

  // The hooks around the upload list, as an engine runs them.
  engine::RunRecord Upload() {
    // Cleared first so a value left by an earlier run cannot stop this one. If init_upload sets
    // it, the list is skipped and post_upload does not run.
    E().SetValue("__QZV__abort_process", Int(0));
    auto record = E().RunMethod("__QZV__init_upload");
    if (E().GetValue("__QZV__abort_process").AsDouble() != 0) return record;
    std::set<std::string> sent;
    // A variable in the read array is read with read_unit_parameter at its index. Any other
    // variable is read through its command in kReadBy. sent makes a shared command run once, so
    // tag, descriptor and date cost one read_tag_descriptor_date. Variables found in neither are
    // skipped.
    for (const auto& name : MenuVariables("upload_variables")) {
      if (auto it = readIndex_.find(name); it != readIndex_.end()) {
        E().SetValue("variable_array_index_read", Int(it->second));
        Send("read_unit_parameter");
      } else if (auto by = kReadBy.find(name); by != kReadBy.end() && !sent.count(by->second)) {
        sent.insert(by->second);
        Send(by->second);
      }
    }
    E().RunMethod("__QZV__post_upload");
    return record;
  }

  // The hooks around the download list. Returns the commands of the list itself.
  std::vector<std::string> Download() {
    // An abort set by init_download skips the list and post_download and returns an empty list.
    // The tests use that empty list to tell that nothing was written.
    E().SetValue("__QZV__abort_process", Int(0));
    E().RunMethod("__QZV__init_download");
    if (E().GetValue("__QZV__abort_process").AsDouble() != 0) return {};
    std::vector<std::string> written;
    std::set<std::string> sent;
    for (const auto& name : MenuVariables("download_variables")) {
      if (auto it = writeIndex_.find(name); it != writeIndex_.end()) {
        E().SetValue("variable_array_index_write", Int(it->second));
        Send("write_unit_parameter");
        written.push_back(name);
      } else if (auto by = kWrittenBy.find(name); by != kWrittenBy.end()) {
        // insert().second is true only the first time, so tag, descriptor and date are written by
        // one command but each is still listed in written.
        if (sent.insert(by->second).second) Send(by->second);
        written.push_back(name);
      } else {
        // A download-list variable with no known command fails the test instead of being skipped.
        ADD_FAILURE() << "no command writes " << name;
      }
    }
    E().RunMethod("__QZV__post_download");
    return written;
  }

  std::shared_ptr<device::Ktr520> device_;
  std::unique_ptr<hartlink::HartIpServer> server_;
  std::shared_ptr<HartDeviceLink> link_;
  std::map<std::string, int> readIndex_;
  std::map<std::string, int> writeIndex_;
};

TEST_P(Transfer, UploadFillsTheDataSetFromTheTransmitter) {
  device_->SetText("tag", "TT-7");
  device_->SetNumber("Out_Damping", 4.5);
  const auto record = Upload();
  // record holds only the commands sent by init_upload itself, 0 and 15, not the commands of the
  // upload list.
  EXPECT_EQ(record.commands, (std::vector<int>{0, 15}));
  EXPECT_EQ(E().GetValue("__QZV__abort_process").AsDouble(), 0);
  EXPECT_EQ(E().GetValue("tag").AsString(), "TT-7");
  EXPECT_EQ(E().GetValue("Out_Damping").AsDouble(), 4.5);
  EXPECT_EQ(E().GetValue("Sensortype_1").AsDouble(), 137);
  EXPECT_EQ(E().GetValue("__QZVsingleStorage_write_protect_offline").AsDouble(), 1);
  EXPECT_EQ(E().GetValue("pv_mode_old").AsDouble(), 64) << "post-upload snapshot";
  EXPECT_EQ(E().GetValue("Channels").AsDouble(), 1);
}

TEST_P(Transfer, UploadFromAWrongDeviceTypeStops) {
  device_->SetNumber("device_type", 201);
  const auto record = Upload();
  // The wrong device type stops init_upload after command 0 with abort code 5, so command 15 and
  // the list are never sent.
  EXPECT_EQ(record.commands, (std::vector<int>{0}));
  EXPECT_EQ(E().GetValue("__QZV__abort_process").AsDouble(), 5);
}

// The transmitter's own code 1234 locks it. The data set carries 738, and after the download the
// transmitter and the data set both hold 1234 again.
TEST_P(Transfer, DownloadUnlocksALockedTransmitterWith738AndLocksItAgain) {
  device_->SetNumber("KeyCode_Edit", 1234);  // locked with the customer's own code
  Upload();
  ASSERT_TRUE(device_->WriteProtected());
  // the user's edits and the key code that releases the transmitter
  E().SetValue("Out_Damping", Variant(7.5f));
  E().SetValue("tag", Variant("TT-8"));
  E().SetValue("Display_PV_Text", Variant("DEG C"));
  E().SetValue("__QZVsingleStorage_KeyCode_Edit_offline", Int(738));
  const auto before = device_->Number("static_revision");

  const auto written = Download();
  ASSERT_FALSE(written.empty());
  // download_flag comes first in the download list.
  EXPECT_EQ(written.front(), "download_flag");
  EXPECT_EQ(E().GetValue("__QZV__abort_process").AsDouble(), 0);
  EXPECT_EQ(device_->Number("Out_Damping"), 7.5);
  EXPECT_EQ(device_->Text("tag"), "TT-8");
  EXPECT_EQ(device_->Text("Display_PV_Text"), "DEG C");
  EXPECT_GT(device_->Number("static_revision"), before);
  // locked again with the transmitter's own code, the download flag cleared
  EXPECT_TRUE(device_->WriteProtected());
  EXPECT_EQ(device_->Number("KeyCode_Edit"), 1234);
  EXPECT_EQ(device_->Number("download_flag"), 0);
  EXPECT_EQ(E().GetValue("__QZVsingleStorage_KeyCode_Edit_offline").AsDouble(), 1234);
  EXPECT_EQ(E().GetValue("__QZVsingleStorage_write_protect_offline").AsDouble(), 1);
  EXPECT_EQ(E().GetValue("__QZVsingleStorage_DownloadActive").AsDouble(), 0);
}

// The transmitter is left locked and the data set carries code 1, so init_download aborts with 2.
// Out_Damping and download_flag stay at 0 on the transmitter.
TEST_P(Transfer, DownloadToALockedTransmitterWithoutTheCodeStops) {
  Upload();
  E().SetValue("Out_Damping", Variant(9.5f));
  E().SetValue("__QZVsingleStorage_KeyCode_Edit_offline", Int(1));
  EXPECT_TRUE(Download().empty());
  EXPECT_EQ(E().GetValue("__QZV__abort_process").AsDouble(), 2);
  EXPECT_EQ(device_->Number("Out_Damping"), 0);
  EXPECT_EQ(device_->Number("download_flag"), 0);
}

// The transmitter is unlocked first, so only the channel check can stop the download, and it does
// so with code 1.
TEST_P(Transfer, DownloadOfAnotherChannelConfigurationStops) {
  device_->SetNumber("KeyCode_Edit", device::kUnlockCode);
  device_->SetNumber("write_protect", 0);
  Upload();
  E().SetValue("Channels", Int(0));  // the data set says one channel; the transmitter has two
  E().SetValue("Out_Damping", Variant(9.5f));
  EXPECT_TRUE(Download().empty());
  EXPECT_EQ(E().GetValue("__QZV__abort_process").AsDouble(), 1);
  EXPECT_EQ(device_->Number("download_flag"), 0);
  EXPECT_EQ(E().GetValue("__QZVsingleStorage_DownloadActive").AsDouble(), 0);
  EXPECT_EQ(device_->Number("Out_Damping"), 0);
}

// Each service method is checked by the command numbers it sends and by its effect on the
// transmitter. Resetting the sensor 1 minimum and maximum sends command 145 four times.
TEST_P(Transfer, ServiceMethodsActOnTheTransmitter) {
  device_->SetNumber("KeyCode_Edit", device::kUnlockCode);
  device_->SetNumber("write_protect", 0);
  device_->SetDiagnostic(13312);  // 0052 sensor 1 corrosion
  ASSERT_EQ(device_->Number("Last_Diagnostic1"), 52);
  device_->SetNumber("Out_Damping", 33);

  auto record = E().RunMethod("ST_Method_ResetLastDiagnostic");
  EXPECT_EQ(record.commands, (std::vector<int>{145}));
  EXPECT_EQ(device_->Number("Last_Diagnostic1"), 0);

  record = E().RunMethod("ST_Method_ResetSensorMinMaxValues_1");
  EXPECT_EQ(record.commands, (std::vector<int>{145, 145, 145, 145}));
  // The indicator restarts from the current value.
  EXPECT_EQ(device_->Number("Max_Indicator_1"), device_->Number("Value_1"))
      << "a reset indicator restarts from the current value";

  record = E().RunMethod("Method_Preset");
  EXPECT_EQ(record.commands, (std::vector<int>{145}));
  EXPECT_EQ(device_->Number("Out_Damping"), 0);

  record = E().RunMethod("HO_Method_ResetConfigChanged_1");
  EXPECT_EQ(record.commands, (std::vector<int>{38}));
  EXPECT_EQ(device_->Number("Configuration_Changed"), 0);

  E().RunMethod("ne107_data_preparation");
  EXPECT_EQ(E().GetValue("StatusInformation_command231").AsDouble(), 13312);
  EXPECT_EQ(E().GetValue("loc_ne107").AsDouble(), 12)
      << "sensor 1 corrosion while the PV mode is not 32";
}

// The transmitter's device_id changes after read_unique_identifier. The test expects the method's
// single command 145 to fail, and the registered abort method post_read_Channels to run after it.
TEST_P(Transfer, AFailedStepRunsTheAbortSequence) {
  device_->SetNumber("KeyCode_Edit", device::kUnlockCode);
  device_->SetNumber("write_protect", 0);
  device_->SetNumber("device_id", 42);  // identified first, then replaced by another device
  ASSERT_EQ(Send("read_unique_identifier"), 0);
  device_->SetNumber("device_id", 43);
  E().SetAbortMethods("Method_Preset", {"post_read_Channels"});
  const auto record = E().RunMethod("Method_Preset");
  EXPECT_EQ(record.commands, (std::vector<int>{145}));
  EXPECT_EQ(record.methodsRun, (std::vector<std::string>{"Method_Preset", "post_read_Channels"}));
  EXPECT_NE(link_->LastError().find("command 145"), std::string::npos) << link_->LastError();
}

// Runs each test twice, named InProcess and HartIp.
INSTANTIATE_TEST_SUITE_P(Links, Transfer, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "HartIp" : "InProcess"; });

}  // namespace
