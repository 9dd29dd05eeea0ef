// Device addresses of hartdd: "sim" (the simulated transmitter in process, factory state),
// "sim:STATEFILE" (the same, its state loaded from and saved to STATEFILE),
// "hart-ip://HOST:PORT" and "hart-ip-udp://HOST:PORT" (a transmitter behind a HART-IP server,
// over TCP or UDP), "serial:PATH[?OPTIONS]" (a HART modem on a serial port, link/serial_link.h).
// The one place of the tool that knows the simulator.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/file_lock.h"
#include "hart/field_device.h"
#include "link/frame_link.h"

namespace device {
class Ktr520;
}

namespace hartdd {

// The address forms, as help texts and errors list them.
inline constexpr const char* kAddressForms =
    "sim, sim:STATEFILE, hart-ip://HOST:PORT, hart-ip-udp://HOST:PORT or "
    "serial:PATH[?rts=1&master=secondary&timeout=MS&retries=N&trace=1]";

// The simulated transmitter in process: in its factory state, or with the state kept in
// `stateFile` (loaded when the file exists, saved there by Keep()); or `devices` of them
// sharing one line at polling addresses 0 to devices - 1 (no state file then). A state file is
// locked from loading to the end so two hartdd never lose each other's changes. Raises
// std::runtime_error for a state file that does not load, UsageError for a number of devices
// the line cannot hold or a state file with more than one.
class SimulatedTransmitter {
 public:
  explicit SimulatedTransmitter(std::string stateFile = {}, int devices = 1);
  // The transmitter, or the line of them.
  std::shared_ptr<hart::FieldDevice> device() const { return device_; }
  // Saves the state when there is a state file.
  void Keep();

 private:
  std::shared_ptr<device::Ktr520> single_;
  std::shared_ptr<hart::FieldDevice> device_;
  std::string stateFile_;
  std::optional<engine::FileLock> lock_;
};

// The most simulated transmitters one line holds.
int MaxSimulatedDevices();

class Connection {
 public:
  // Raises std::runtime_error for an address that is none of the forms, a state file that
  // does not load, a HART-IP server that cannot be reached or a serial port that cannot be
  // opened.
  explicit Connection(const std::string& address);
  std::shared_ptr<hartlink::FrameLink> frames() const { return frames_; }
  // Saves the simulated transmitter's state when the address names a state file.
  void Keep();

 private:
  std::shared_ptr<hartlink::FrameLink> frames_;
  std::shared_ptr<SimulatedTransmitter> simulated_;
};

// A link to a simulated transmitter in its factory state, in process.
std::shared_ptr<hartlink::FrameLink> FactoryTransmitter();

// "HOST:PORT" split; raises std::runtime_error when it is not one.
std::pair<std::string, std::uint16_t> HostAndPort(const std::string& text);

}  // namespace hartdd
