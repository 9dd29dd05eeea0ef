// The transmitters of one line, found by their polling addresses: command 0 at each, command 13
// for the tag. `hartdd scan` prints them; `hartdd serve --scan` offers each on the page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/frame_link.h"

namespace hartdd {

// What command 0 (and command 13) told of one transmitter.
struct Found {
  int address = 0;  // the polling address
  int manufacturer = 0;
  int deviceType = 0;
  std::uint32_t deviceId = 0;
  int universalRevision = 0;
  int deviceRevision = 0;
  int softwareRevision = 0;
  int hardwareRevision = 0;
  std::optional<std::string> tag;  // none when command 13 got no usable answer
};

// "A-B" with 0 <= A <= B <= 63; raises UsageError naming `option` otherwise.
std::pair<int, int> ParsePollingRange(const std::string& text, const std::string& option);

// The transmitter at polling address `address`, if one answers. An answer that does not fit
// and a missing tag are told on stderr. Raises hartlink::LinkError when the link fails (a
// silent address is not a failure).
std::optional<Found> Probe(hartlink::FrameLink& link, int address);

// Every transmitter answering at polling addresses `first` to `last`, in order; `before` (if
// given) is called before each address is tried with the address and the number found so far.
std::vector<Found> ScanLine(hartlink::FrameLink& link, int first, int last,
                            const std::function<void(int, std::size_t)>& before = {});

}  // namespace hartdd
