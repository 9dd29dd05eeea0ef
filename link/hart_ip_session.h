// The server's side of HART-IP sessions, apart from how their messages travel: how many
// sessions may stand at once, and what one peer's requests are answered with and when its
// session ends. A transport (the TCP server, one connection per peer) reads whole messages,
// hands them to its peer's HartIpSession, sends back the answers and ends the peer when told
// to or when the session's next deadline passes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "hart/field_device.h"
#include "link/hart_ip_message.h"

namespace hartlink {

using Millis = std::chrono::milliseconds;

// The sessions a server holds at once, over all its transports, and the initiates it refused.
class HartIpSessionSlots {
 public:
  explicit HartIpSessionSlots(std::size_t limit) : limit_(limit) {}
  // Takes a slot; when all are in use, counts a refusal (before it is answered) and says no.
  bool TryTake();
  void Give();
  std::size_t InUse() const;
  std::uint64_t Refused() const;

 private:
  mutable std::mutex mutex_;
  std::size_t limit_;
  std::size_t inUse_ = 0;
  std::uint64_t refused_ = 0;
};

struct HartIpSessionTimers {
  // A peer must initiate its session within this time, whatever else it sends meanwhile.
  Millis initiateTimeout{5000};
  // Bounds of the inactivity timer a peer may ask for.
  Millis minInactivityTimer{100};
  Millis maxInactivityTimer{600000};
};

class HartIpSession {
 public:
  using Clock = std::chrono::steady_clock;
  using Bytes = std::vector<std::uint8_t>;

  // A peer that just arrived, at `now`, without a session yet.
  HartIpSession(hart::FieldDevice& device, HartIpSessionSlots& slots, HartIpSessionTimers timers,
                Clock::time_point now);
  ~HartIpSession();  // gives back the slot of a standing session
  HartIpSession(const HartIpSession&) = delete;
  HartIpSession& operator=(const HartIpSession&) = delete;

  struct Step {
    std::optional<Bytes> answer;  // a whole message to send back
    bool end = false;             // the peer is done with (after the answer)
  };
  // One whole request message (its byte count already checked), received at `now`.
  Step Handle(const HartIpHeader& header, const Bytes& body, Clock::time_point now);
  // A message whose byte count is out of bounds, or over UDP not its datagram's length: refused
  // with a NAK ("too few data bytes" when the count is below a header or more than arrived,
  // "too large" otherwise), and the peer is done with.
  static Step Malformed(const HartIpHeader& header, bool tooShort);

  bool Standing() const { return standing_; }
  // When the peer is ended unless its next message has begun: the initiate timeout from its
  // arrival until the session stands (messages refused meanwhile do not extend it), then the
  // inactivity timer from its last request.
  Clock::time_point NextDeadline() const { return deadline_; }

 private:
  Step Initiate(const HartIpHeader& header, const Bytes& body, Clock::time_point now);

  hart::FieldDevice& device_;
  HartIpSessionSlots& slots_;
  HartIpSessionTimers timers_;
  bool standing_ = false;
  Millis timer_{0};
  Clock::time_point deadline_;
};

}  // namespace hartlink
