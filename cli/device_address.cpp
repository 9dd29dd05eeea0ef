/*
 * Turns a device address into a frame link. Connection picks the kind of link by the address's
 * prefix: an in-process simulated transmitter, a serial link, or a HART-IP client over TCP or UDP.
 * SimulatedTransmitter builds either one transmitter or a shared line of several. The single
 * transmitter's state may be loaded from a locked state file and written back by Keep(); a line of
 * several takes no state file. Connection::Keep does something only when the address made a
 * simulator, so callers can call it whatever the address.
 */
#include "cli/device_address.h"

#include <iostream>
#include <stdexcept>

#include "cli/common.h"
#include "device/ktr520.h"
#include "device/line.h"
#include "engine/dataset.h"
#include "engine/json_limits.h"
#include "hart/quoted.h"
#include "host/file_read.h"
#include "link/hart_ip.h"
#include "link/in_process.h"
#include "link/serial_link.h"

namespace hartdd {

// Splits at the last colon so a bracketed IPv6 host keeps its own colons: "[::1]:5094" gives host
// "::1" and port 5094. A leading colon, a missing, empty or non-digit port, or one above 65535 is
// refused. The length test comes before std::stoul, so the conversion never sees more than five
// digits.
std::pair<std::string, std::uint16_t> HostAndPort(const std::string& text) {
  const auto colon = text.rfind(':');
  const std::string port = colon == std::string::npos ? "" : text.substr(colon + 1);
  if (colon == 0 || port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string::npos || std::stoul(port) > 65535) {
    throw std::runtime_error(hart::Quoted(text) + " is not HOST:PORT");
  }
  std::string host = text.substr(0, colon);
  // Brackets are removed only around a non-empty host; "[]" is kept as it stands.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return {host, static_cast<std::uint16_t>(std::stoul(port))};
}

SimulatedTransmitter::SimulatedTransmitter(std::string stateFile, int devices)
    : stateFile_(std::move(stateFile)) {
  // The count is checked before anything is built, so an out-of-range value leaves no device or
  // lock behind.
  if (devices < 1 || devices > MaxSimulatedDevices()) {
    throw UsageError("--devices: a line holds 1 to " + std::to_string(MaxSimulatedDevices()) +
                     " transmitters");
  }
  if (devices > 1) {
    // With several transmitters single_ stays null, which also makes Keep() write nothing.
    if (!stateFile_.empty()) {
      throw UsageError("--state keeps one transmitter; it cannot go with --devices " +
                       std::to_string(devices));
    }
    std::vector<std::shared_ptr<hart::FieldDevice>> line;
    // The line's transmitters are moved into plain FieldDevice pointers for SharedLine.
    for (auto& t : device::LineOfTransmitters(static_cast<std::size_t>(devices))) {
      line.push_back(std::move(t));
    }
    device_ = std::make_shared<device::SharedLine>(std::move(line));
    return;
  }
  single_ = std::make_shared<device::Ktr520>();
  device_ = single_;
  if (stateFile_.empty()) return;
  // The lock is taken before the file is read and lives as long as this object, so it still covers
  // the write done by Keep().
  lock_.emplace(stateFile_);
  std::string text, why;
  const auto status = host::ReadRegularFile(stateFile_, &text, &why);
  if (status == host::ReadStatus::kMissing) return;  // a new state file
  if (status == host::ReadStatus::kRefused) throw std::runtime_error(stateFile_ + ": " + why);
  // Depth is checked before LoadState, so text nested too deeply is reported with its line and
  // column rather than handed to the loader.
  if (const auto at = engine::NestedBeyond(text)) {
    throw std::runtime_error(stateFile_ + ": " + engine::LineColumn(text, *at) +
                             ": nested deeper than " + std::to_string(engine::kMaxJsonDepth) +
                             " levels");
  }
  try {
    // Device errors come back as std::runtime_error prefixed with the file name, as the
    // constructor's callers expect.
    single_->LoadState(text);
  } catch (const device::DeviceError& e) {
    throw std::runtime_error(stateFile_ + ": " + e.what());
  }
}

// Writes nothing for a line of several (single_ null) or when no state file was named.
void SimulatedTransmitter::Keep() {
  if (single_ && !stateFile_.empty()) engine::WriteFileAtomically(stateFile_, single_->StateText());
}

int MaxSimulatedDevices() { return static_cast<int>(device::kMaxLineDevices); }

std::shared_ptr<hartlink::FrameLink> FactoryTransmitter() {
  // The SimulatedTransmitter is a temporary destroyed at the end of this statement; only the
  // device pointer it handed out goes on into the link.
  return std::make_shared<hartlink::InProcessLink>(SimulatedTransmitter().device());
}

Connection::Connection(const std::string& address) {
  const std::string hartIp = "hart-ip://";
  const std::string hartIpUdp = "hart-ip-udp://";
  // Matches "sim" exactly or any "sim:" prefix; "sim:" alone has nothing after the colon, so it
  // gives an empty state file and the factory state.
  if (address == "sim" || address.rfind("sim:", 0) == 0) {
    simulated_ =
        std::make_shared<SimulatedTransmitter>(address.size() > 4 ? address.substr(4) : "");
    frames_ = std::make_shared<hartlink::InProcessLink>(simulated_->device());
    return;
  }
  if (address.rfind("serial:", 0) == 0) {
    hartlink::SerialOptions options = hartlink::ParseSerialAddress(address);
    // A trace the address asked for is replaced by one that writes each line to standard error.
    if (options.trace) {
      options.trace = [](const std::string& line) { std::cerr << "trace: " << line << std::endl; };
    }
    frames_ = std::make_shared<hartlink::SerialLink>(std::move(options));
    return;
  }
  for (const auto& scheme : {hartIp, hartIpUdp}) {
    if (address.rfind(scheme, 0) != 0) continue;
    const auto [host, port] = HostAndPort(address.substr(scheme.size()));
    hartlink::HartIpClientOptions options;
    if (scheme == hartIpUdp) options.transport = hartlink::HartIpTransport::Udp;
    frames_ = std::make_shared<hartlink::HartIpClient>(host, port, options);
    return;
  }
  throw std::runtime_error(hart::Quoted(address) + " is not a device address (" + kAddressForms +
                           ")");
}

void Connection::Keep() {
  if (simulated_) simulated_->Keep();
}

}  // namespace hartdd
