// A simulated KTR520 two-channel temperature transmitter speaking HART 5: the universal and
// common-practice commands it supports (command 48 with its diagnostic as device-specific
// status), parameter access by index (144/145), the diagnostic command 231, write protection by
// key code, preset, configuration-changed flag and counter.
// Its state can be saved to and loaded from a JSON file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "device/parameters.h"
#include "hart/field_device.h"
#include "hart/status.h"
#include "hart/wire.h"

namespace device {

class DeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The response codes and status bits the transmitter answers with.
using enum hart::ResponseCode;
using enum hart::DeviceStatusBit;

inline constexpr std::uint16_t kUnlockCode = 738;
inline constexpr std::uint16_t kPresetCode = 162;
// The loop current of a transmitter at a polling address other than 0, in mA.
inline constexpr double kMultidropCurrent = 4.0;
// Command 48 answers these device-specific status bytes first; "more status available" is set
// while any of them is not zero.
inline constexpr std::size_t kDeviceSpecificStatusBytes = 6;

class Ktr520 : public hart::FieldDevice {
 public:
  // A transmitter in its factory state.
  Ktr520();
  Ktr520(const Ktr520&) = delete;
  Ktr520& operator=(const Ktr520&) = delete;

  // One request frame in, the reply frame out; empty when the transmitter stays silent (frame
  // not for it, or too damaged to answer). Safe to call from several threads.
  hart::Bytes Handle(const hart::Bytes& request) override;
  // The same, sent after `response_preambles` preambles.
  hart::LineReply HandleOnLine(const hart::Bytes& request) override;

  // The state as JSON text, for a state file. Loading a text that is malformed, names an
  // unknown parameter or holds a value of the wrong type raises DeviceError and leaves the
  // state as it was. Files are the host's business: it reads and writes them.
  std::string StateText() const;
  void LoadState(const std::string& text);

  // Direct access by parameter name (tests, tools). Numbers are converted to the parameter's
  // type; a value that does not fit raises DeviceError.
  double Number(std::string_view name) const;
  std::string Text(std::string_view name) const;  // packed ASCII, trailing blanks removed
  hart::Bytes Raw(std::string_view name) const;   // the value as it goes on the wire
  void SetNumber(std::string_view name, double value);
  void SetText(std::string_view name, std::string_view text);
  void SetDate(int day, int month, int year);

  // The diagnostic code reported by command 231 (0 is "good"); sets the last diagnostic,
  // the NE107 category and the channel that goes with it.
  void SetDiagnostic(std::uint16_t code);
  // Simulated process temperature at a sensor (0 or 1), in degC.
  void SetProcessTemperature(int sensor, double celsius);

  bool WriteProtected() const;
  // Restores the factory configuration, as a write of 162 to `Preset` does.
  void Preset();

 private:
  struct Reply {
    std::uint8_t code = kSuccess;
    hart::Bytes data;
  };
  using Store = std::map<std::string, hart::Bytes, std::less<>>;

  void Factory();
  void RestoreFactoryConfiguration();
  void Measure();
  std::uint8_t StatusByte();
  bool LoopCurrentFixed() const;
  bool LoopCurrentSaturated() const;
  // The data of command 48.
  hart::Bytes AdditionalStatus() const;
  bool AddressedToMe(const hart::Frame& f) const;
  hart::Bytes MyLongAddress() const;
  Reply Dispatch(std::uint8_t command, const hart::Bytes& data);

  Reply Identity() const;
  Reply ReadPv() const;
  Reply ReadCurrentAndPercent() const;
  Reply ReadDynamicVariables() const;
  Reply WritePollingAddress(const hart::Bytes& data);
  Reply ReadSensorInfo() const;
  Reply ReadOutputInfo() const;
  Reply WriteTexts(std::uint8_t command, const hart::Bytes& data);
  Reply ResetConfigurationChanged();
  Reply WriteResponsePreambles(const hart::Bytes& data);
  Reply ReadParameter(const hart::Bytes& data);
  Reply WriteParameter(const hart::Bytes& data);
  Reply ReadDiagnostic(const hart::Bytes& data) const;

  std::uint8_t CheckValue(const Param& p, const hart::Bytes& value) const;
  void ApplyWrite(const Param& p, const hart::Bytes& value, int unit);
  void ChangeUnit(std::string_view unitName, int unit);
  void FitSensorUnit(int sensor, int requestedUnit);
  void ConfigurationChanged();
  hart::Bytes Field(const Param& p) const;
  hart::Bytes UnitOf(std::string_view unitName) const;

  int Int(std::string_view name) const;
  double Num(std::string_view name) const;
  void Put(std::string_view name, double value);

  mutable std::mutex mutex_;
  Store values_;
  double process_[2] = {21.5, 22.0};
  double ambient_ = 23.0;
  bool coldStart_ = true;
};

}  // namespace device
