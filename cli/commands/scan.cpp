// hartdd scan: the transmitters at a range of polling addresses, found by command 0 and named
// by command 13.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>

#include "cli/common.h"
#include "cli/device_address.h"
#include "hart/status.h"
#include "hart/wire.h"

namespace hartdd {

namespace {

struct ScanOptions {
  std::string address;
  std::string range = "0-15";
  bool json = false;
};

struct Found {
  int address = 0;
  int manufacturer = 0;
  int deviceType = 0;
  std::uint32_t deviceId = 0;
  int universalRevision = 0;
  int deviceRevision = 0;
  int softwareRevision = 0;
  int hardwareRevision = 0;
  std::optional<std::string> tag;  // none when command 13 got no usable answer
};

// "A-B" with 0 <= A <= B <= 63.
std::pair<int, int> ParseRange(const std::string& text) {
  const auto dash = text.find('-');
  auto number = [&](const std::string& s) {
    if (s.empty() || s.size() > 2 || s.find_first_not_of("0123456789") != std::string::npos) {
      return -1;
    }
    return std::stoi(s);
  };
  const int first = dash == std::string::npos ? -1 : number(text.substr(0, dash));
  const int last = dash == std::string::npos ? -1 : number(text.substr(dash + 1));
  if (first < 0 || last < first || last > hart::kAddressMask) {
    throw UsageError("--range: \"" + text + "\" is not FIRST-LAST within 0-63 (e.g. 0-15)");
  }
  return {first, last};
}

// The data of a successful reply to `command`, or nothing when the reply is not one.
std::optional<hart::Bytes> ReplyData(const hart::Bytes& reply, std::uint8_t command,
                                     std::size_t need, std::string& why) {
  const auto frame = hart::ParseFrame(reply, &why);
  if (!frame) return std::nullopt;
  if (frame->FrameType() != hart::kAck || frame->command != command || frame->body.size() < 2) {
    why = "not a reply to command " + std::to_string(command);
    return std::nullopt;
  }
  const std::uint8_t code = frame->body[0];
  if (code & hart::kCommunicationError) {
    why = "the transmitter saw a communication error";
    return std::nullopt;
  }
  // 8 is a warning: the data is there.
  if (code != hart::kSuccess && code != 8) {
    why = "response code " + std::to_string(code);
    return std::nullopt;
  }
  if (frame->body.size() < 2 + need) {
    why = "a reply of " + std::to_string(frame->body.size() - 2) + " data bytes";
    return std::nullopt;
  }
  return hart::Bytes(frame->body.begin() + 2, frame->body.end());
}

hart::Bytes Request(std::uint8_t command, const hart::Bytes& address) {
  hart::Frame f;
  f.delimiter = static_cast<std::uint8_t>(address.size() == 5 ? hart::kLongAddressBit | hart::kStx
                                                              : hart::kStx);
  f.address = address;
  f.command = command;
  return hart::BuildFrame(f);
}

// The transmitter at `address`, if one answers. Raises hartlink::LinkError when the link fails
// (a silent address is not a failure).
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

Json ToJson(const Found& f) {
  return Json{{"address", f.address},
              {"manufacturer_id", f.manufacturer},
              {"device_type", f.deviceType},
              {"device_id", f.deviceId},
              {"universal_revision", f.universalRevision},
              {"device_revision", f.deviceRevision},
              {"software_revision", f.softwareRevision},
              {"hardware_revision", f.hardwareRevision},
              {"tag", f.tag ? Json(*f.tag) : Json(nullptr)}};
}

void PrintTable(const std::vector<Found>& found) {
  char line[160];
  std::snprintf(line, sizeof line, "%-8s %-13s %-12s %-10s %-10s %-7s %-9s %-9s %s", "address",
                "manufacturer", "device type", "device id", "universal", "device", "software",
                "hardware", "tag");
  std::cout << line << "\n";
  for (const auto& f : found) {
    char manufacturer[16];
    std::snprintf(manufacturer, sizeof manufacturer, "%d (0x%02X)", f.manufacturer, f.manufacturer);
    char type[16];
    std::snprintf(type, sizeof type, "%d (0x%02X)", f.deviceType, f.deviceType);
    char id[16];
    std::snprintf(id, sizeof id, "0x%06X", f.deviceId);
    std::snprintf(line, sizeof line, "%-8d %-13s %-12s %-10s %-10d %-7d %-9d %-9d %s", f.address,
                  manufacturer, type, id, f.universalRevision, f.deviceRevision, f.softwareRevision,
                  f.hardwareRevision, f.tag ? f.tag->c_str() : "(unknown)");
    std::cout << line << "\n";
  }
}

int ScanCommand(const ScanOptions& o) {
  const auto [first, last] = ParseRange(o.range);
  Connection connection(o.address);
  auto& link = *connection.frames();
  const bool progress = ::isatty(STDERR_FILENO) != 0;
  std::vector<Found> found;
  for (int address = first; address <= last; ++address) {
    if (progress) {
      std::cerr << "\rscanning polling address " << address << " of " << first << "-" << last
                << ", " << found.size() << " found" << std::flush;
    }
    if (auto f = Probe(link, address)) found.push_back(std::move(*f));
  }
  if (progress) std::cerr << "\r\033[K" << std::flush;
  if (o.json) {
    Json list = Json::array();
    for (const auto& f : found) list.push_back(ToJson(f));
    PrintJson(list);
  } else if (found.empty()) {
    std::cout << "no transmitter answered at polling addresses " << first << "-" << last << "\n";
  } else {
    PrintTable(found);
  }
  return 0;
}

}  // namespace

void AddScanCommand(Cli& cli) {
  auto o = std::make_shared<ScanOptions>();
  auto* scan = cli.Add(
      "scan",
      "the transmitters at a range of polling addresses: command 0 at each (an address nobody "
      "answers costs its reply timeout, 2 s over HART-IP), command 13 for the tag; prints address, "
      "manufacturer, "
      "device type, device id, revisions and tag",
      [o] { return ScanCommand(*o); });
  scan->add_option("--device", o->address,
                   "ADDR: the line or server to scan (" + std::string(kAddressForms) + ")")
      ->required();
  scan->add_option("--range", o->range,
                   "FIRST-LAST: the polling addresses to try (default 0-15, HART 6 and later "
                   "use up to 0-63)");
  scan->add_flag("--json", o->json, "print the transmitters found as one JSON list");
}

}  // namespace hartdd
