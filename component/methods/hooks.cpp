// The hooks the engine runs around an upload and a download: device check, process codes,
// offline copies of the protection state, key code and channel configuration, the unlock and
// re-lock of a protected device, and the snapshot the offline methods compare against.
#include "methods/bodies.h"

namespace ktr::methods {

namespace {

// The device type of the KTR520.
constexpr std::int16_t kDeviceType = 202;

// Why a transfer must stop, written to __QZV__abort_process.
constexpr std::int16_t kChannelsDiffer = 1;
constexpr std::int16_t kDeviceLocked = 2;
constexpr std::int16_t kDownloadOffline = 4;
constexpr std::int16_t kWrongDevice = 5;

// Device parameter indices of commands 144 and 145.
constexpr std::int16_t kParamChannels = 16;
constexpr std::int16_t kParamKeyCode = 150;
constexpr std::int16_t kParamDownloadFlag = 247;

// Engine function that reads a variable's parameter from the connected device.
constexpr std::int32_t kReadDeviceParameter = 4002;

constexpr const char* kAbortProcess = "__QZV__abort_process";
constexpr const char* kWriteProtectOffline = "__QZVsingleStorage_write_protect_offline";
constexpr const char* kKeyCodeOffline = "__QZVsingleStorage_KeyCode_Edit_offline";
constexpr const char* kDeviceWasLocked = "__QZVsingleStorage_DeviceWasLockedBeforeDownload";
constexpr const char* kDtmWasLocked = "__QZVsingleStorage_DTMWasLockedBeforeDownload";
constexpr const char* kDownloadActive = "__QZVsingleStorage_DownloadActive";

// Ends a download hook with a process code.
void StopDownload(MethodRun& m, std::int16_t code) {
  m.SetInt(kAbortProcess, code);
  m.Save();
  m.Save();
}

// Writes a key code into the device as parameter 150.
bool WriteKeyCode(MethodRun& m, std::int16_t keyCode) {
  m.SetInt("KeyCode_Edit", keyCode);
  m.SetInt("variable_array_index_write", kParamKeyCode);
  return m.Send(145);
}

}  // namespace

void InitUpload(MethodRun& m) {
  if (!m.Send(0)) return;
  m.Save();
  if (m.GetInt("device_type") == kDeviceType) {
    if (!m.Send(15)) return;
    if (m.GetInt("write_protect") == 0) {
      m.SetInt(kWriteProtectOffline, m.GetInt("write_protect"));
      m.SetInt("variable_array_index_read", kParamKeyCode);
      if (!m.Send(144)) return;
      m.SetInt(kKeyCodeOffline, m.GetInt("KeyCode_Edit"));
    } else {
      m.SetInt(kWriteProtectOffline, m.GetInt("write_protect"));
    }
  } else {
    m.SetInt(kAbortProcess, kWrongDevice);
  }
  m.Assign("QZVsingleStorage__Channels_LOCAL", "Channels");
  m.Save();
}

void PostUpload(MethodRun& m) {
  m.Assign("sensortype_0_old", "Sensortype_0");
  m.Assign("sensortype_1_old", "Sensortype_1");
  m.Assign("pv_mode_old", "PV_Mode");
  m.Assign("pv_unit_old", "PV_Unit");
  m.Assign("unit_0_old", "unit_0");
  m.Assign("unit_1_old", "Unit_1");
  m.Assign("function_mode_old", "Function_Mode");
  if (m.GetInt("write_protect") != 0) {
    m.SetInt(kWriteProtectOffline, 1);
    m.SetInt(kKeyCodeOffline, 0);
  } else {
    m.SetInt(kWriteProtectOffline, 0);
  }
  m.Save();
}

void InitDownload(MethodRun& m) {
  const std::int32_t dataSetChannels = m.GetLong("Channels");
  m.SetInt("variable_array_index_read", kParamChannels);
  if (!m.Invoke(kReadDeviceParameter, host::Variant("Channels"))) return;
  const std::int32_t deviceChannels = m.GetLong("QZVsingleStorage__Channels_LOCAL");
  m.Save();
  if (!m.Send(144)) return;

  if (m.GetInt("__QZV__OnlineMode") == 0) return StopDownload(m, kDownloadOffline);

  if (!m.Send(0)) return;
  if (m.GetInt("device_type") != kDeviceType) m.SetInt(kAbortProcess, kWrongDevice);
  if (!m.Send(15)) return;

  m.SetInt(kDeviceWasLocked, m.GetInt("write_protect"));
  m.SetInt(kDtmWasLocked, 0);
  if (m.GetInt(kKeyCodeOffline) != kReleaseKeyCode) m.SetInt(kDtmWasLocked, 1);

  // A protected device while the data set holds the release code: keep the device's key
  // code and unlock the device for the download.
  if (m.GetInt(kDeviceWasLocked) == 1 && m.GetInt(kDtmWasLocked) == 0) {
    m.SetInt("variable_array_index_read", kParamKeyCode);
    if (!m.Send(144)) return;
    m.SetInt("backup_KeyCode_Edit", m.GetInt("KeyCode_Edit"));
    if (!WriteKeyCode(m, m.GetInt(kKeyCodeOffline))) return;
  }

  if (!m.Send(15)) return;
  if (m.GetInt("write_protect") != 0) return StopDownload(m, kDeviceLocked);
  if (deviceChannels != dataSetChannels) return StopDownload(m, kChannelsDiffer);

  m.SetInt(kDownloadActive, 1);
  m.SetInt("download_flag", 1);
  m.SetInt("variable_array_index_write", kParamDownloadFlag);
  m.Save();
  if (!m.Send(145)) return;
  m.Save();
}

void PostDownload(MethodRun& m) {
  m.SetInt("download_flag", 0);
  m.SetInt("variable_array_index_write", kParamDownloadFlag);
  m.Save();
  if (!m.Send(145)) return;

  const std::int16_t deviceWasLocked = m.GetInt(kDeviceWasLocked);
  const std::int16_t dtmWasLocked = m.GetInt(kDtmWasLocked);
  if (deviceWasLocked == 0 && dtmWasLocked == 1) {
    // The data set locks the device: its key code goes into the device.
    if (!WriteKeyCode(m, m.GetInt(kKeyCodeOffline))) return;
    m.SetInt(kKeyCodeOffline, m.GetInt("backup_KeyCode_Edit"));
  } else if (deviceWasLocked == 1 && dtmWasLocked == 0) {
    // The device was unlocked for the download: its own key code locks it again.
    if (!WriteKeyCode(m, m.GetInt("backup_KeyCode_Edit"))) return;
    m.SetInt(kKeyCodeOffline, m.GetInt("backup_KeyCode_Edit"));
  }

  if (!m.Send(15)) return;
  m.SetInt(kWriteProtectOffline, m.GetInt("write_protect"));
  m.SetInt(kDownloadActive, 0);
  m.Save();
}

}  // namespace ktr::methods
