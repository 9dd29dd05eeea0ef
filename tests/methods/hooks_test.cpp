// The upload and download hooks against a simulated transmitter.
#include <algorithm>

#include "methods/method_fixture.h"

namespace methods_test {
namespace {

using Writes = std::vector<std::pair<std::string, double>>;

// Converts each written Variant to double, so the recorded writes can be compared with the Writes
// literals below whatever integer type the device stored.
Writes AsNumbers(const std::vector<std::pair<std::string, Variant>>& writes) {
  Writes out;
  for (const auto& [name, value] : writes) out.emplace_back(name, value.AsDouble());
  return out;
}

// ------------------------------------------------------------------ upload

struct UploadCase {
  // One upload run: the transmitter's device type and lock, the commands expected, and the three
  // variables afterwards.
  std::string title;
  int deviceType;
  bool locked;
  std::vector<int> commands;
  double abortProcess;         // 0: untouched
  double writeProtectOffline;  // -1: untouched
  double keyCodeOffline;
};

class InitUpload : public MethodTest, public ::testing::WithParamInterface<UploadCase> {};

// The transmitter holds key code 4321 while the data set holds 1111 and -1. Each case therefore
// shows which values the hook replaced and which it left alone.
TEST_P(InitUpload, ChecksTheDeviceAndCopiesItsProtectionState) {
  const UploadCase& c = GetParam();
  transmitter_.deviceType = c.deviceType;
  transmitter_.locked = c.locked;
  transmitter_.params["KeyCode_Edit"] = Variant(std::int16_t{4321});
  SetAll({{"__QZV__OnlineMode", 1},
          {"__QZV__abort_process", 0},
          {"__QZVsingleStorage_write_protect_offline", -1},
          {"__QZVsingleStorage_KeyCode_Edit_offline", 1111},
          {"Channels", 0},
          {"QZVsingleStorage__Channels_LOCAL", 1}});

  auto run = Run("__QZV__init_upload");

  EXPECT_EQ(run.commands, c.commands);
  // Two saves happen in every case, including the one that stops after command 0.
  EXPECT_EQ(run.saves, 2);
  EXPECT_EQ(Get("device_type"), c.deviceType);
  EXPECT_EQ(Get("__QZV__abort_process"), c.abortProcess);
  EXPECT_EQ(Get("__QZVsingleStorage_write_protect_offline"), c.writeProtectOffline);
  EXPECT_EQ(Get("__QZVsingleStorage_KeyCode_Edit_offline"), c.keyCodeOffline);
  EXPECT_EQ(Get("QZVsingleStorage__Channels_LOCAL"), 0) << "copied from Channels in every case";
  // The upload only reads; the transmitter receives no write.
  EXPECT_TRUE(transmitter_.writes.empty());
}

// Unlocked type 202 sends 0, 15, 144 and copies protection 0 and key 4321. Locked stops before
// 144, sets protection 1 and keeps 1111. Type 201 stops after command 0 with abort process 5 and
// leaves both values.
INSTANTIATE_TEST_SUITE_P(
    Hooks, InitUpload,
    ::testing::Values(UploadCase{"Unlocked", 202, false, {0, 15, 144}, 0, 0, 4321},
                      UploadCase{"Locked", 202, true, {0, 15}, 0, 1, 1111},
                      UploadCase{"WrongDevice", 201, false, {0}, 5, -1, 1111}),
    [](const auto& p) { return p.param.title; });

// Statuses 0, 0, 1 let commands 0 and 15 succeed and make 144 fail. device_type was already saved,
// while the Channels copy that would follow keeps its preset 1.
TEST_F(MethodTest, InitUploadEndsAtAFailedKeyCodeReadKeepingWhatWasSaved) {
  transmitter_.deviceType = 202;
  SetAll({{"__QZV__OnlineMode", 1}, {"Channels", 0}, {"QZVsingleStorage__Channels_LOCAL", 1}});
  engine_->InjectStepStatuses({0, 0, 1});
  auto run = Run("__QZV__init_upload");
  EXPECT_EQ(run.commands, (std::vector<int>{0, 15, 144}));
  EXPECT_EQ(Get("device_type"), 202) << "saved before the failure";
  EXPECT_EQ(Get("QZVsingleStorage__Channels_LOCAL"), 1) << "not copied after the failure";
}

// write_protect in the data set and the two offline values expected afterwards.
struct PostUploadCase {
  double writeProtect;
  double writeProtectOffline;
  double keyCodeOffline;
};

class PostUpload : public MethodTest, public ::testing::WithParamInterface<PostUploadCase> {};

// Seven current values are copied into their *_old counterparts with one save and no command. With
// write_protect 0, key code 738 and offline protection 0 stay. With write_protect 1, offline
// protection becomes 1 and the key code is cleared to 0.
TEST_P(PostUpload, TakesTheSnapshotAndTheOfflineProtectionState) {
  const PostUploadCase& c = GetParam();
  SetAll({{"write_protect", c.writeProtect},
          {"__QZVsingleStorage_KeyCode_Edit_offline", 738},
          {"Sensortype_0", 137},
          {"Sensortype_1", 12},
          {"PV_Mode", 4},
          {"PV_Unit", 33},
          {"unit_0", 34},
          {"Unit_1", 35},
          {"Function_Mode", 1}});
  auto run = Run("__QZV__post_upload");
  EXPECT_TRUE(run.commands.empty());
  EXPECT_EQ(run.saves, 1);
  for (const auto& [old, current] :
       std::vector<std::pair<const char*, const char*>>{{"sensortype_0_old", "Sensortype_0"},
                                                        {"sensortype_1_old", "Sensortype_1"},
                                                        {"pv_mode_old", "PV_Mode"},
                                                        {"pv_unit_old", "PV_Unit"},
                                                        {"unit_0_old", "unit_0"},
                                                        {"unit_1_old", "Unit_1"},
                                                        {"function_mode_old", "Function_Mode"}}) {
    EXPECT_EQ(Get(old), Get(current)) << old;
  }
  EXPECT_EQ(Get("__QZVsingleStorage_write_protect_offline"), c.writeProtectOffline);
  EXPECT_EQ(Get("__QZVsingleStorage_KeyCode_Edit_offline"), c.keyCodeOffline);
}

INSTANTIATE_TEST_SUITE_P(Hooks, PostUpload,
                         ::testing::Values(PostUploadCase{0, 0, 738}, PostUploadCase{1, 1, 0}));

// ------------------------------------------------------------------ download

constexpr double kUntouched = -7;  // preset into the variables a hook may leave alone

// One download run: online mode, the transmitter's type and lock, whether it ignores the release
// code, the data set's key code and the transmitter's Channels. Then come the expected commands,
// writes and four result variables.
struct DownloadCase {
  std::string title;
  int onlineMode;
  int deviceType;
  bool locked;
  bool keepsLock;  // the device ignores the release code
  double dataSetKeyCode;
  double deviceChannels;
  std::vector<int> commands;
  Writes writes;
  double abortProcess;
  double deviceWasLocked;
  double dtmWasLocked;
  double downloadActive;
};

class InitDownload : public MethodTest, public ::testing::WithParamInterface<DownloadCase> {};

// Every result variable is preset to kUntouched, so a case can tell a hook that left a variable
// alone from one that wrote it.
TEST_P(InitDownload, FollowsTheLockHandlingAndStopsWithItsProcessCode) {
  const DownloadCase& c = GetParam();
  transmitter_.deviceType = c.deviceType;
  transmitter_.locked = c.locked;
  transmitter_.params["KeyCode_Edit"] = Variant(std::int16_t{4321});
  // The data set's Channels is 1, so deviceChannels 0 makes the two differ.
  transmitter_.params["Channels"] = Variant(static_cast<std::int16_t>(c.deviceChannels));
  // Command 15 is then answered with write_protect 1 whatever was written before, so sending the
  // release code leaves the device locked.
  if (c.keepsLock) {
    // Returning 0 makes the answer count as successful.
    device_->answers[15] = [](const engine::CommandObj&, engine::ValueAccess& v) {
      v.Set("write_protect", Variant(std::int16_t{1}));
      return 0;
    };
  }
  SetAll({{"__QZV__OnlineMode", c.onlineMode},
          {"__QZV__abort_process", kUntouched},
          {"__QZVsingleStorage_KeyCode_Edit_offline", c.dataSetKeyCode},
          {"__QZVsingleStorage_DeviceWasLockedBeforeDownload", kUntouched},
          {"__QZVsingleStorage_DTMWasLockedBeforeDownload", kUntouched},
          {"__QZVsingleStorage_DownloadActive", kUntouched},
          {"backup_KeyCode_Edit", kUntouched},
          {"Channels", 1},
          {"QZVsingleStorage__Channels_LOCAL", kUntouched}});

  auto run = Run("__QZV__init_download");

  EXPECT_EQ(run.commands, c.commands);
  EXPECT_EQ(AsNumbers(transmitter_.writes), c.writes);
  EXPECT_EQ(Get("__QZV__abort_process"), c.abortProcess);
  EXPECT_EQ(Get("__QZVsingleStorage_DeviceWasLockedBeforeDownload"), c.deviceWasLocked);
  EXPECT_EQ(Get("__QZVsingleStorage_DTMWasLockedBeforeDownload"), c.dtmWasLocked);
  EXPECT_EQ(Get("__QZVsingleStorage_DownloadActive"), c.downloadActive);
  EXPECT_EQ(Get("QZVsingleStorage__Channels_LOCAL"), c.deviceChannels)
      << "engine function 4002 leaves the device's channel configuration";
  // The device key code is backed up only when the hook found the device locked and the data set
  // unlocked, the cases in which it writes KeyCode_Edit.
  const bool unlocked = c.deviceWasLocked == 1 && c.dtmWasLocked == 0;
  EXPECT_EQ(Get("backup_KeyCode_Edit"), unlocked ? 4321 : kUntouched);
  // download_flag enters the data set only when the hook marks the download active; otherwise it
  // must not exist at all.
  if (c.downloadActive == 1) {
    EXPECT_EQ(Get("download_flag"), 1);
  } else {
    EXPECT_FALSE(Holds("download_flag"));
  }
}

// Expected transmitter writes, listed in the order they are written.
const Writes kNoWrites{};
const Writes kFlagOn{{"download_flag", 1}};
const Writes kUnlockAndFlagOn{{"KeyCode_Edit", 738}, {"download_flag", 1}};
const Writes kUnlock{{"KeyCode_Edit", 738}};

// Offline only sends 144 and ends with abort process 4. Unlocked devices go through 144, 0, 15,
// 15, 145 and set download_flag, and a data set key of 1234 instead of 738 only flips DTMWasLocked
// to 1. A locked device with key 738 gets KeyCode_Edit 738, is read again and then receives the
// flag; if it keeps its lock, the hook stops with 2. Channels 1 against 0 stops with 1, and that
// code replaces the 5 of a wrong device type, which otherwise goes on.
INSTANTIATE_TEST_SUITE_P(Hooks, InitDownload,
                         ::testing::Values(DownloadCase{"Offline",
                                                        0,
                                                        202,
                                                        false,
                                                        false,
                                                        738,
                                                        1,
                                                        {144},
                                                        kNoWrites,
                                                        4,
                                                        kUntouched,
                                                        kUntouched,
                                                        kUntouched},
                                           DownloadCase{"UnlockedReleased",
                                                        1,
                                                        202,
                                                        false,
                                                        false,
                                                        738,
                                                        1,
                                                        {144, 0, 15, 15, 145},
                                                        kFlagOn,
                                                        kUntouched,
                                                        0,
                                                        0,
                                                        1},
                                           DownloadCase{"UnlockedWithDataSetKey",
                                                        1,
                                                        202,
                                                        false,
                                                        false,
                                                        1234,
                                                        1,
                                                        {144, 0, 15, 15, 145},
                                                        kFlagOn,
                                                        kUntouched,
                                                        0,
                                                        1,
                                                        1},
                                           DownloadCase{"LockedReleasedUnlocks",
                                                        1,
                                                        202,
                                                        true,
                                                        false,
                                                        738,
                                                        1,
                                                        {144, 0, 15, 144, 145, 15, 145},
                                                        kUnlockAndFlagOn,
                                                        kUntouched,
                                                        1,
                                                        0,
                                                        1},
                                           DownloadCase{"LockedStillLocked",
                                                        1,
                                                        202,
                                                        true,
                                                        true,
                                                        738,
                                                        1,
                                                        {144, 0, 15, 144, 145, 15},
                                                        kUnlock,
                                                        2,
                                                        1,
                                                        0,
                                                        kUntouched},
                                           DownloadCase{"LockedWithDataSetKey",
                                                        1,
                                                        202,
                                                        true,
                                                        false,
                                                        1234,
                                                        1,
                                                        {144, 0, 15, 15},
                                                        kNoWrites,
                                                        2,
                                                        1,
                                                        1,
                                                        kUntouched},
                                           DownloadCase{"ChannelsDiffer",
                                                        1,
                                                        202,
                                                        false,
                                                        false,
                                                        738,
                                                        0,
                                                        {144, 0, 15, 15},
                                                        kNoWrites,
                                                        1,
                                                        0,
                                                        0,
                                                        kUntouched},
                                           DownloadCase{"WrongDeviceGoesOn",
                                                        1,
                                                        201,
                                                        false,
                                                        false,
                                                        738,
                                                        1,
                                                        {144, 0, 15, 15, 145},
                                                        kFlagOn,
                                                        5,
                                                        0,
                                                        0,
                                                        1},
                                           DownloadCase{"WrongDeviceReplacedByChannelsDiffer",
                                                        1,
                                                        201,
                                                        false,
                                                        false,
                                                        738,
                                                        0,
                                                        {144, 0, 15, 15},
                                                        kNoWrites,
                                                        1,
                                                        0,
                                                        0,
                                                        kUntouched}),
                         [](const auto& p) { return p.param.title; });

// Even offline, the hook first reads Channels, sets the array index to 16, calls function 4002,
// checks the status, reads the copy and saves, all before its own command 144. std::search
// requires these steps to appear back to back.
TEST_F(MethodTest, InitDownloadReadsTheDeviceChannelsThroughFunction4002First) {
  transmitter_.params["Channels"] = Variant(std::int16_t{1});
  SetAll({{"__QZV__OnlineMode", 0}, {"Channels", 1}});
  engine_->Recording().on = true;
  Run("__QZV__init_download");
  const auto steps = Steps();
  const std::vector<std::string> expected{
      "MethodEnvironment.GetLong(\"Channels\")",
      "MethodEnvironment.SetInt(\"variable_array_index_read\", 16)",
      "MethodUi.InvokeFunction(4002, \"Channels\")",
      "MethodEnvironment.GetStatus()",
      "MethodEnvironment.GetLong(\"QZVsingleStorage__Channels_LOCAL\")",
      "MethodEnvironment.SaveValues()",
      "MethodEnvironment.SendCommand(144)",
  };
  EXPECT_NE(std::search(steps.begin(), steps.end(), expected.begin(), expected.end()), steps.end());
  // The function asked the device once with command 144, before the hook's own 144.
  EXPECT_EQ(device_->sent, (std::vector<int>{144, 144}));
}

// The single failing status is taken by function 4002's step, so the hook sends no command, runs
// its abort entry and never sets the abort process code.
TEST_F(MethodTest, InitDownloadStopsThroughTheAbortSequenceWhenFunction4002Fails) {
  SetAll({{"__QZV__OnlineMode", 1}, {"Channels", 1}, {"__QZV__abort_process", kUntouched}});
  engine_->SetAbortMethods("__QZV__init_download", {"post_read_Channels"});
  engine_->InjectStepStatuses({1});
  auto run = Run("__QZV__init_download");
  EXPECT_TRUE(run.commands.empty());
  EXPECT_EQ(run.methodsRun,
            (std::vector<std::string>{"__QZV__init_download", "post_read_Channels"}));
  EXPECT_EQ(Get("__QZV__abort_process"), kUntouched);
}

// The lock state recorded by the download init, plus the writes, commands and offline values
// expected.
struct PostDownloadCase {
  std::string title;
  double deviceWasLocked;
  double dtmWasLocked;
  Writes writes;
  std::vector<int> commands;
  double keyCodeOffline;
  double writeProtectOffline;
};

class PostDownload : public MethodTest, public ::testing::WithParamInterface<PostDownloadCase> {};

// The data set's offline key is 1234 when it was locked and 738 otherwise, and backup_KeyCode_Edit
// holds the device's 4321.
TEST_P(PostDownload, RestoresTheLockAsTheDownloadFoundIt) {
  const PostDownloadCase& c = GetParam();
  transmitter_.locked = c.deviceWasLocked == 1;  // the device as init left it (unlocked if so)
  if (c.deviceWasLocked == 1 && c.dtmWasLocked == 0) transmitter_.locked = false;
  SetAll({{"__QZV__OnlineMode", 1},
          {"__QZVsingleStorage_DeviceWasLockedBeforeDownload", c.deviceWasLocked},
          {"__QZVsingleStorage_DTMWasLockedBeforeDownload", c.dtmWasLocked},
          {"__QZVsingleStorage_KeyCode_Edit_offline", c.dtmWasLocked == 1 ? 1234 : 738},
          {"backup_KeyCode_Edit", 4321},
          {"__QZVsingleStorage_DownloadActive", 1},
          {"download_flag", 1}});

  auto run = Run("__QZV__post_download");

  EXPECT_EQ(run.commands, c.commands);
  EXPECT_EQ(AsNumbers(transmitter_.writes), c.writes);
  EXPECT_EQ(Get("__QZVsingleStorage_KeyCode_Edit_offline"), c.keyCodeOffline);
  EXPECT_EQ(Get("__QZVsingleStorage_write_protect_offline"), c.writeProtectOffline);
  // Every case ends with the download no longer active and the flag cleared in the data set.
  EXPECT_EQ(Get("__QZVsingleStorage_DownloadActive"), 0);
  EXPECT_EQ(Get("download_flag"), 0);
}

// With neither side locked, the hook only clears the flag, keeps key 738 and sets protection 0.
// DataSetLocks writes 1234 to the device and takes 4321 as its offline key, and DeviceLockedAgain
// writes the backed-up 4321 back. When both were locked, the hook only clears the flag and keeps
// 1234. Any lock sets offline protection to 1, and any key write adds a second 145.
INSTANTIATE_TEST_SUITE_P(
    Hooks, PostDownload,
    ::testing::Values(
        PostDownloadCase{"NeitherLocked", 0, 0, {{"download_flag", 0}}, {145, 15}, 738, 0},
        PostDownloadCase{"DataSetLocks",
                         0,
                         1,
                         {{"download_flag", 0}, {"KeyCode_Edit", 1234}},
                         {145, 145, 15},
                         4321,
                         1},
        PostDownloadCase{"DeviceLockedAgain",
                         1,
                         0,
                         {{"download_flag", 0}, {"KeyCode_Edit", 4321}},
                         {145, 145, 15},
                         4321,
                         1},
        PostDownloadCase{"BothLocked", 1, 1, {{"download_flag", 0}}, {145, 15}, 1234, 1}),
    [](const auto& p) { return p.param.title; });

}  // namespace
}  // namespace methods_test
