// What a transmitter holds, read as an upload reads it into an engine of its own: for commands
// that compare or report without writing any file.
#pragma once

#include <set>
#include <string>

#include "cli/common.h"

namespace hartdd {

struct ReadTransmitter {
  Host host;                     // the engine holding what was read
  std::set<std::string> unread;  // listed variables no command of the transmitter carries
};

// Raises std::runtime_error naming the address when the upload stops.
ReadTransmitter Read(const std::string& library, const std::string& address,
                     const engine::HartLinkOptions& link);

}  // namespace hartdd
