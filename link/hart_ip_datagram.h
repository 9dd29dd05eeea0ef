// HART-IP messages over UDP: each datagram carries one whole message, its byte count the
// datagram's length.
#pragma once

#include <sys/socket.h>

#include "link/hart_ip_stream.h"

namespace hartlink::datagram {

using stream::Bytes;
using stream::Clock;
using stream::Io;

// The largest datagram read; anything past a HART-IP message is refused by its byte count.
inline constexpr std::size_t kMaxDatagram = 2048;

// Where a datagram came from (the server's peers).
struct Peer {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
};

// Takes one datagram of at least a header if one is waiting, and decodes it; shorter datagrams
// are dropped. Io::Timeout: none is waiting. Io::Malformed: the header's byte count is out of
// bounds or not the datagram's length (the header is still decoded; `tooShort` tells whether
// the count is below a header or more than the datagram holds). Io::Failed with errno for a
// socket error (ECONNREFUSED: nobody listens at the other end).
Io TakeDatagram(int fd, HartIpHeader& header, Bytes& body, Peer* from = nullptr,
                bool* tooShort = nullptr);
// The same, waiting for a datagram until `deadline`.
Io ReadDatagram(int fd, HartIpHeader& header, Bytes& body, Clock::time_point deadline,
                bool* tooShort = nullptr);

}  // namespace hartlink::datagram
