// hartdd scan: the transmitters at a range of polling addresses, found by command 0 and named
// by command 13.
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "cli/common.h"
#include "cli/device_address.h"
#include "cli/scan_line.h"

namespace hartdd {

namespace {

// range is parsed by ParsePollingRange as FIRST-LAST, and address is the line or server given with
// --device.
struct ScanOptions {
  std::string address;
  std::string range = "0-15";
  bool json = false;
};

// The tag is JSON null when command 13 gave no tag, and a string otherwise.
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

// Prints fixed-width columns into a 160-byte buffer; snprintf truncates any row longer than that
// instead of overrunning it.
void PrintTable(const std::vector<Found>& found) {
  char line[160];
  std::snprintf(line, sizeof line, "%-8s %-13s %-12s %-10s %-10s %-7s %-9s %-9s %s", "address",
                "manufacturer", "device type", "device id", "universal", "device", "software",
                "hardware", "tag");
  std::cout << line << "\n";
  for (const auto& f : found) {
    char manufacturer[16];
    // Decimal and hex together, for example 38 prints as "38 (0x26)"; the 16-byte buffer truncates
    // longer text.
    std::snprintf(manufacturer, sizeof manufacturer, "%d (0x%02X)", f.manufacturer, f.manufacturer);
    char type[16];
    std::snprintf(type, sizeof type, "%d (0x%02X)", f.deviceType, f.deviceType);
    char id[16];
    // Zero-padded to six hex digits, for example 4660 prints as "0x001234".
    std::snprintf(id, sizeof id, "0x%06X", f.deviceId);
    std::snprintf(line, sizeof line, "%-8d %-13s %-12s %-10s %-10d %-7d %-9d %-9d %s", f.address,
                  manufacturer, type, id, f.universalRevision, f.deviceRevision, f.softwareRevision,
                  f.hardwareRevision, f.tag ? f.tag->c_str() : "(unknown)");
    std::cout << line << "\n";
  }
}

// ScanLine probes each polling address from first to last over one connection and returns what
// answered. It then prints a JSON list, a "none answered" line or a table.
int ScanCommand(const ScanOptions& o) {
  // Plain names, not a structured binding: the progress lambda below captures them.
  const auto range = ParsePollingRange(o.range, "--range");
  const int first = range.first;
  const int last = range.second;
  Connection connection(o.address);
  // Progress is drawn only when stderr is a terminal, so redirected stderr gets no carriage-return
  // lines.
  const bool progress = ::isatty(STDERR_FILENO) != 0;
  const auto found =
      ScanLine(*connection.frames(), first, last, [&](int address, std::size_t count) {
        if (progress) {
          std::cerr << "\rscanning polling address " << address << " of " << first << "-" << last
                    << ", " << count << " found" << std::flush;
        }
      });
  // \r followed by ESC[K erases the progress line so the results start on a clean line.
  if (progress) std::cerr << "\r\033[K" << std::flush;
  // The JSON list is printed even when empty, while text output says no transmitter answered.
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
  // Unlike the other commands this one loads no library; it needs only the line or server from
  // --device.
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
