#include "link/hart_ip_datagram.h"

#include <poll.h>

#include <cerrno>

namespace hartlink::datagram {

Io TakeDatagram(int fd, HartIpHeader& h, Bytes& body, Peer* from, bool* tooShort) {
  std::uint8_t buffer[kMaxDatagram];
  for (;;) {
    Peer sender;
    // MSG_TRUNC: the datagram's whole length, even past the buffer.
    const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&sender.address), &sender.length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK ? Io::Timeout : Io::Failed;
    }
    const auto length = static_cast<std::size_t>(n);
    if (length < kHartIpHeaderSize) continue;  // not even a header: nothing to answer
    if (from) *from = sender;
    h = DecodeHartIpHeader(buffer);
    if (!HartIpLengthInBounds(h) || h.length != length) {
      // Out of bounds as over TCP; within them, more or less than the datagram holds.
      if (tooShort) {
        *tooShort = HartIpLengthInBounds(h) ? h.length > length : h.length < kHartIpHeaderSize;
      }
      return Io::Malformed;
    }
    body.assign(buffer + kHartIpHeaderSize, buffer + length);
    return Io::Ok;
  }
}

Io ReadDatagram(int fd, HartIpHeader& h, Bytes& body, Clock::time_point deadline, bool* tooShort) {
  for (;;) {
    if (const Io w = stream::WaitFor(fd, POLLIN, deadline); w != Io::Ok) return w;
    if (const Io r = TakeDatagram(fd, h, body, nullptr, tooShort); r != Io::Timeout) return r;
  }
}

}  // namespace hartlink::datagram
