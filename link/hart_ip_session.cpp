/*
 * Applies the server's session rules, whatever the transport. HartIpSessionSlots counts standing
 * sessions across all peers under its own mutex. A HartIpSession takes a slot when it accepts an
 * initiate and gives it back in its destructor. Handle checks a request's type and version, renews
 * the deadline of a standing session, then dispatches on the message id. Step.end tells the
 * transport to drop the peer after it sends the answer.
 */
#include "link/hart_ip_session.h"

#include <algorithm>

#include "hart/wire.h"

namespace hartlink {

bool HartIpSessionSlots::TryTake() {
  std::lock_guard lock(mutex_);
  if (inUse_ >= limit_) {
    ++refused_;
    return false;
  }
  ++inUse_;
  return true;
}

void HartIpSessionSlots::Give() {
  std::lock_guard lock(mutex_);
  // A Give while no slot is in use is ignored, so the count never wraps below zero.
  if (inUse_ > 0) --inUse_;
}

std::size_t HartIpSessionSlots::InUse() const {
  std::lock_guard lock(mutex_);
  return inUse_;
}

std::uint64_t HartIpSessionSlots::Refused() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

namespace {

// The answer copies the request's id and sequence so the peer can match it to its request.
HartIpSession::Bytes Answer(const HartIpHeader& request, std::uint8_t type, std::uint8_t status,
                            const HartIpSession::Bytes& body = {}) {
  HartIpHeader r;
  r.type = type;
  r.id = request.id;
  r.status = status;
  r.sequence = request.sequence;
  return EncodeHartIp(r, body);
}

}  // namespace

HartIpSession::HartIpSession(hart::FieldDevice& device, HartIpSessionSlots& slots,
                             HartIpSessionTimers timers, Clock::time_point now)
    : device_(device), slots_(slots), timers_(timers), deadline_(now + timers.initiateTimeout) {}

HartIpSession::~HartIpSession() {
  if (standing_) slots_.Give();
}

HartIpSession::Step HartIpSession::Initiate(const HartIpHeader& h, const Bytes& body,
                                            Clock::time_point now) {
  if (standing_) return {Answer(h, kHipResponse, kHipAccessRestricted)};
  // An initiate needs the master byte and a 4-byte timer; a shorter one is refused, but the peer
  // may try again before the initiate timeout.
  if (body.size() < 5) return {Answer(h, kHipResponse, kHipTooFewBytes)};
  // The master byte must be 0 or 1.
  if (body[0] > 1) return {Answer(h, kHipResponse, kHipInvalidSelection)};
  if (!slots_.TryTake()) return {Answer(h, kHipResponse, kHipAllSessionsInUse), true};
  standing_ = true;
  const Millis asked(hart::ReadUnsigned(body.data() + 1, 4));
  // With a minimum of 100 ms, asking for 50 ms grants 100 ms with status "set to nearest"; asking
  // for 30000 ms grants it with OK.
  timer_ = std::clamp(asked, timers_.minInactivityTimer, timers_.maxInactivityTimer);
  deadline_ = now + timer_;
  // The granted body echoes the master byte and carries the timer actually in force.
  Bytes granted{body[0]};
  hart::AppendUnsigned(granted, static_cast<std::uint32_t>(timer_.count()), 4);
  return {Answer(h, kHipResponse, timer_ == asked ? kHipOk : kHipSetToNearest, granted)};
}

HartIpSession::Step HartIpSession::Handle(const HartIpHeader& h, const Bytes& body,
                                          Clock::time_point now) {
  // A message that breaks the rules of a session is refused with the reason, and the peer is
  // done with: nothing it sends after can be trusted to be in step.
  if (h.type != kHipRequest) return {Answer(h, kHipNak, kHipInvalidSelection), true};
  if (h.version != 1) {
    return {
        Answer(h, h.id == kHipSessionInitiate ? kHipResponse : kHipNak, kHipVersionNotSupported),
        true};
  }
  // Any request of a standing session renews its inactivity timer; before the session stands
  // nothing extends the initiate timeout.
  if (standing_) deadline_ = now + timer_;
  switch (h.id) {
    case kHipSessionInitiate:
      return Initiate(h, body, now);
    case kHipSessionClose:
      // The slot of a closed session is given back when the transport destroys the session.
      return {Answer(h, kHipResponse, kHipOk), true};
    case kHipKeepAlive:
      if (!standing_) return {Answer(h, kHipNak, kHipAccessRestricted), true};
      return {Answer(h, kHipResponse, kHipOk)};
    case kHipPdu: {
      if (!standing_) return {Answer(h, kHipNak, kHipAccessRestricted), true};
      // A frame the transmitter does not answer gets no answer here either.
      const Bytes reply = device_.Handle(body);
      // An empty Step neither answers nor ends the peer.
      if (reply.empty()) return {};
      return {Answer(h, kHipResponse, kHipOk, reply)};
    }
    default:
      // An unknown id is refused, but the peer stays connected.
      return {Answer(h, kHipNak, kHipInvalidSelection)};
  }
}

HartIpSession::Step HartIpSession::Malformed(const HartIpHeader& h, bool tooShort) {
  return {Answer(h, kHipNak, tooShort ? kHipTooFewBytes : kHipTooLarge), true};
}

}  // namespace hartlink
