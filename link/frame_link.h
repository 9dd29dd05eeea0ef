// Carriers of HART frames between a host and a device: a request frame goes out, the reply
// frame comes back.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace hartlink {

// No reply in time, a lost connection, a refused session: the exchange did not happen.
class LinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FrameLink {
 public:
  virtual ~FrameLink() = default;
  // Sends one request frame and returns the reply frame; raises LinkError when there is none.
  virtual std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& request) = 0;
};

}  // namespace hartlink
