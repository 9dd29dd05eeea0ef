// HART-IP messages over a TCP stream: whole messages read and written within deadlines, on
// sockets used with poll (the client's and the server's connections).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/hart_ip_message.h"

namespace hartlink::stream {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

enum class Io {
  Ok,
  Timeout,    // nothing of a message arrived in time
  Cut,        // a message began but did not end in time: the stream is out of step
  Closed,     // the peer closed or reset the connection
  Failed,     // another error of the socket (errno tells)
  Malformed,  // a byte count out of bounds: nothing more of the message is read
};

Io WaitFor(int fd, short events, Clock::time_point deadline);
Io WriteAll(int fd, const Bytes& data, Clock::time_point deadline);

// When each part of a message must have arrived: its first byte by `firstBy` (checked before
// waiting, so a peer that keeps sending cannot hold a reader past it); the rest within `rest`
// of the first byte, and never after `latest`.
struct MessageDeadlines {
  Clock::time_point firstBy;
  Millis rest;
  Clock::time_point latest = Clock::time_point::max();
};
Io ReadMessage(int fd, HartIpHeader& header, Bytes& body, const MessageDeadlines& when);

// "timed out", "connection closed by the peer", ...
std::string Describe(Io io);

}  // namespace hartlink::stream
