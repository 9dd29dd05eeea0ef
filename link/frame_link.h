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

// The device did not answer in time; the link itself is still in order, so the next exchange
// may be tried (another polling address, a retry).
class NoReply : public LinkError {
 public:
  using LinkError::LinkError;
};

class FrameLink {
 public:
  virtual ~FrameLink() = default;
  // Sends one request frame and returns the reply frame; raises NoReply when the device stays
  // silent, LinkError when the link fails.
  virtual std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& request) = 0;
};

}  // namespace hartlink
