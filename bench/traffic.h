// HART traffic of the bulk transfers: what goes over the line, and the least that any engine
// must send for the component's upload and download lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "link/frame_link.h"

namespace ktrbench {

// Line facts of the figures: 5 preambles before every frame, 11 bits a byte, 1200 bit/s.
inline constexpr std::size_t kPreambles = 5;
inline constexpr double kBitsPerByte = 11;
inline constexpr double kBitsPerSecond = 1200;

// One request and its reply, frame sizes without preambles.
struct Exchange {
  int command = -1;
  int selector = -1;  // the first request data byte (the parameter index of 144 and 145)
  std::size_t request = 0;
  std::size_t reply = 0;
  std::size_t WireBytes() const { return 2 * kPreambles + request + reply; }
};

struct Traffic {
  std::vector<Exchange> exchanges;
  std::size_t Transactions() const { return exchanges.size(); }
  std::size_t WireBytes() const;
  double LineSeconds() const {
    return static_cast<double>(WireBytes()) * kBitsPerByte / kBitsPerSecond;
  }
  void Add(const Traffic& other);
};

// Passes frames on and keeps the size of each exchange.
class CountingLink : public hartlink::FrameLink {
 public:
  explicit CountingLink(std::shared_ptr<hartlink::FrameLink> inner) : inner_(std::move(inner)) {}
  std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& request) override;
  Traffic traffic;

 private:
  std::shared_ptr<hartlink::FrameLink> inner_;
};

// One transaction an engine can send: a command (with the parameter index it selects, for
// parameter commands) and the listed variables its reply (reading) or request (writing)
// carries.
struct Candidate {
  std::string command;
  int number = -1;
  std::string indexVariable;  // "" for a command without an index
  int index = 0;
  std::set<std::string> carries;
  Exchange exchange;  // as measured against the simulated transmitter
  bool measured = false;
};

// The smallest set of candidates that carries every variable of `wanted` they can carry;
// among sets of that size, the one with the fewest bytes on the wire. Exact.
struct Cover {
  std::vector<const Candidate*> chosen;
  std::set<std::string> uncarried;  // listed variables no candidate carries
  Traffic traffic;
};
Cover MinimumCover(const std::vector<std::string>& wanted,
                   const std::vector<Candidate>& candidates);

}  // namespace ktrbench
