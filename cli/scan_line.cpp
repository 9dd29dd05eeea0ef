/*
 * Finds the transmitters on one HART line by polling address. ScanLine calls Probe for each
 * address in turn. Probe sends command 0 to the short address and takes identity fields from the
 * reply through ReplyData. It then sends command 13 to the long address built from those fields to
 * get the tag. ParsePollingRange checks the range text given on the command line.
 */
#include "cli/scan_line.h"

#include <iostream>

#include "cli/common.h"
#include "hart/status.h"
#include "hart/wire.h"

namespace hartdd {

namespace {

// The data of a successful reply to `command`, or nothing when the reply is not one.
std::optional<hart::Bytes> ReplyData(const hart::Bytes& reply, std::uint8_t command,
                                     std::size_t need, std::string& why) {
  const auto frame = hart::ParseFrame(reply, &why);
  if (!frame) return std::nullopt;
  // A reply needs at least two body bytes, the response code and the device status, before any
  // data.
  if (frame->FrameType() != hart::kAck || frame->command != command || frame->body.size() < 2) {
    why = "not a reply to command " + std::to_string(command);
    return std::nullopt;
  }
  const std::uint8_t code = frame->body[0];
  // A set communication-error bit rejects the reply whatever the other bits hold.
  if (code & hart::kCommunicationError) {
    why = "the transmitter saw a communication error";
    return std::nullopt;
  }
  // 8 is a warning: the data is there.
  if (code != hart::kSuccess && code != 8) {
    why = "response code " + std::to_string(code);
    return std::nullopt;
  }
  // need counts data bytes after those two: command 0 asks for 12 and command 13 for 6.
  if (frame->body.size() < 2 + need) {
    why = "a reply of " + std::to_string(frame->body.size() - 2) + " data bytes";
    return std::nullopt;
  }
  return hart::Bytes(frame->body.begin() + 2, frame->body.end());
}

hart::Bytes Request(std::uint8_t command, const hart::Bytes& address) {
  hart::Frame f;
  // A five-byte address is a long one and sets the long-address bit in the delimiter; any other is
  // sent as short.
  f.delimiter = static_cast<std::uint8_t>(address.size() == 5 ? hart::kLongAddressBit | hart::kStx
                                                              : hart::kStx);
  f.address = address;
  f.command = command;
  return hart::BuildFrame(f);
}

}  // namespace

std::pair<int, int> ParsePollingRange(const std::string& text, const std::string& option) {
  const auto dash = text.find('-');
  auto number = [&](const std::string& s) {
    // Only one or two digits are taken, so stoi cannot fail or overflow; anything else becomes -1
    // and is rejected below.
    if (s.empty() || s.size() > 2 || s.find_first_not_of("0123456789") != std::string::npos) {
      return -1;
    }
    return std::stoi(s);
  };
  // Without a dash both ends are -1. "5-3" fails last < first, "0-64" fails the hart::kAddressMask
  // bound, and "1-2-3" fails because "2-3" is not digits.
  const int first = dash == std::string::npos ? -1 : number(text.substr(0, dash));
  const int last = dash == std::string::npos ? -1 : number(text.substr(dash + 1));
  if (first < 0 || last < first || last > hart::kAddressMask) {
    throw UsageError(option + ": \"" + text + "\" is not FIRST-LAST within 0-63 (e.g. 0-15)");
  }
  return {first, last};
}

std::optional<Found> Probe(hartlink::FrameLink& link, int address) {
  hart::Bytes reply;
  try {
    reply = link.Exchange(Request(0, hart::ShortAddress(static_cast<std::uint8_t>(address))));
  } catch (const hartlink::NoReply&) {
    return std::nullopt;
  }
  std::string why;
  const auto id = ReplyData(reply, 0, 12, why);
  if (!id) {
    std::cerr << "polling address " << address << ": an answer to command 0 that does not fit ("
              << why << ")\n";
    return std::nullopt;
  }
  const hart::Bytes& d = *id;
  Found f;
  f.address = address;
  f.manufacturer = d[1];
  f.deviceType = d[2];
  f.universalRevision = d[4];
  f.deviceRevision = d[5];
  f.softwareRevision = d[6];
  // The hardware revision is the top five bits of data byte 7, and the device ID is the three
  // bytes from data byte 9. That is why 12 data bytes are required.
  f.hardwareRevision = d[7] >> 3;
  f.deviceId = hart::ReadUnsigned(d.data() + 9, 3);
  try {
    const auto tag =
        ReplyData(link.Exchange(Request(
                      13, hart::LongAddress(static_cast<std::uint8_t>(f.manufacturer),
                                            static_cast<std::uint8_t>(f.deviceType), f.deviceId))),
                  13, 6, why);
    if (tag) {
      f.tag = hart::TrimBlanks(hart::UnpackAscii(tag->data(), 6));
    } else {
      std::cerr << "polling address " << address << ": no tag (" << why << ")\n";
    }
  } catch (const hartlink::NoReply& e) {
    std::cerr << "polling address " << address << ": no tag (" << e.what() << ")\n";
  }
  return f;
}

std::vector<Found> ScanLine(hartlink::FrameLink& link, int first, int last,
                            const std::function<void(int, std::size_t)>& before) {
  std::vector<Found> found;
  for (int address = first; address <= last; ++address) {
    // before gets the count found so far, not including this address.
    if (before) before(address, found.size());
    if (auto f = Probe(link, address)) found.push_back(std::move(*f));
  }
  return found;
}

}  // namespace hartdd
