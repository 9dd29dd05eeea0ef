/*
 * Joins several field devices into one device that hands each request to all of them and passes on
 * a reply only when exactly one answered, and builds the factory transmitters for such a line with
 * distinct addresses, ids, tags and serial numbers.
 */
#include "device/line.h"

namespace device {

SharedLine::SharedLine(std::vector<std::shared_ptr<hart::FieldDevice>> devices)
    : devices_(std::move(devices)) {}

hart::Bytes SharedLine::Handle(const hart::Bytes& request) { return HandleOnLine(request).frame; }

hart::LineReply SharedLine::HandleOnLine(const hart::Bytes& request) {
  hart::LineReply answer;
  int answers = 0;
  // Every device is asked even after one has answered, so a second answer is counted and not lost.
  for (const auto& d : devices_) {
    hart::LineReply reply = d->HandleOnLine(request);
    if (reply.frame.empty()) continue;
    ++answers;
    answer = std::move(reply);
  }
  // Zero or two or more answers both give an empty reply.
  return answers == 1 ? answer : hart::LineReply{};
}

std::string LineTag(std::size_t pollingAddress) {
  if (pollingAddress == 0) return "KTR520";
  std::string number = std::to_string(pollingAddress);
  // Address 3 gives "03", so "KTR-03"; address 12 stays "KTR-12".
  if (number.size() < 2) number.insert(0, "0");
  return "KTR-" + number;
}

std::vector<std::shared_ptr<Ktr520>> LineOfTransmitters(std::size_t count) {
  if (count == 0 || count > kMaxLineDevices) {
    throw DeviceError("a line holds 1 to " + std::to_string(kMaxLineDevices) + " transmitters");
  }
  std::vector<std::shared_ptr<Ktr520>> line;
  for (std::size_t address = 0; address < count; ++address) {
    auto t = std::make_shared<Ktr520>();
    t->SetNumber("polling_address", static_cast<double>(address));
    t->SetNumber("device_id", static_cast<double>(address + 1));
    t->SetText("tag", LineTag(address));
    std::string serial = std::to_string(address + 1);
    // Left-pads to six digits: address 4 gives "5", then "000005", serial "KTR520000005".
    serial.insert(0, 6 - serial.size(), '0');
    t->SetText("Serial_No", "KTR520" + serial);
    line.push_back(std::move(t));
  }
  return line;
}

}  // namespace device
