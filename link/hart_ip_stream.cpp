/*
 * Nonblocking socket I/O bounded by deadlines, used by the client and the TCP server. WaitFor
 * polls one descriptor until an event arrives or the deadline passes. ReadExact and WriteAll loop
 * over it, so partial recv and send results carry on until the full count is done. ReadMessage
 * reads one framed HART-IP message: it waits until firstBy for the message to begin, then gives
 * the rest of it its own deadline.
 */
#include "link/hart_ip_stream.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hartlink::stream {

namespace {

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
  // A deadline already passed gives 0, so poll returns at once; the cap of 2^30 ms keeps a
  // deadline such as time_point::max within int.
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

Io ReadExact(int fd, std::uint8_t* p, std::size_t n, Clock::time_point deadline) {
  std::size_t got = 0;
  while (got < n) {
    if (const Io w = WaitFor(fd, POLLIN, deadline); w != Io::Ok) return w;
    const ssize_t r = ::recv(fd, p + got, n - got, MSG_DONTWAIT);
    // A recv result of 0 means the peer shut the connection down in order.
    if (r == 0) return Io::Closed;
    if (r < 0) {
      // EAGAIN after poll reported readiness sends the loop back to waiting.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return errno == ECONNRESET ? Io::Closed : Io::Failed;
    }
    got += static_cast<std::size_t>(r);
  }
  return Io::Ok;
}

}  // namespace

Io WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, RemainingMs(deadline));
    if (r > 0) return Io::Ok;
    if (r == 0) return Io::Timeout;
    if (errno != EINTR) return Io::Failed;
  }
}

Io WriteAll(int fd, const Bytes& data, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < data.size()) {
    if (const Io w = WaitFor(fd, POLLOUT, deadline); w != Io::Ok) return w;
    const ssize_t r =
        ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return (errno == EPIPE || errno == ECONNRESET) ? Io::Closed : Io::Failed;
    }
    done += static_cast<std::size_t>(r);
  }
  return Io::Ok;
}

Io ReadMessage(int fd, HartIpHeader& h, Bytes& body, const MessageDeadlines& when) {
  // When the deadline has already passed, Timeout is returned without polling.
  if (Clock::now() >= when.firstBy) return Io::Timeout;
  if (const Io w = WaitFor(fd, POLLIN, when.firstBy); w != Io::Ok) return w;
  // With rest at 2000 ms and latest 1000 ms away, the message must be complete within 1000 ms.
  const auto deadline = std::min(Clock::now() + when.rest, when.latest);
  // A timeout after the message has begun becomes Cut: part of it is consumed, and the stream is
  // no longer in step.
  const auto cut = [](Io io) { return io == Io::Timeout ? Io::Cut : io; };
  std::uint8_t head[kHartIpHeaderSize];
  if (const Io r = ReadExact(fd, head, sizeof head, deadline); r != Io::Ok) return cut(r);
  h = DecodeHartIpHeader(head);
  // The header is consumed but the body is left in the stream, so callers treat the connection as
  // out of step.
  if (!HartIpLengthInBounds(h)) return Io::Malformed;
  body.assign(h.length - kHartIpHeaderSize, 0);
  if (body.empty()) return Io::Ok;
  return cut(ReadExact(fd, body.data(), body.size(), deadline));
}

std::string Describe(Io io) {
  switch (io) {
    case Io::Timeout:
      return "timed out";
    case Io::Cut:
      return "a message stopped before its end";
    case Io::Closed:
      return "connection closed by the peer";
    case Io::Malformed:
      return "malformed message (byte count out of bounds)";
    default:
      return std::strerror(errno);
  }
}

}  // namespace hartlink::stream
