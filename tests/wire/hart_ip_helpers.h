// Helpers of the HART-IP tests: quick client options, bounded waits, messages built by hand and
// a bare loopback TCP connection or UDP socket to speak them.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "hart/wire.h"
#include "link/hart_ip.h"

namespace hiptest {

using namespace std::chrono_literals;
using hart::Bytes;
using Clock = std::chrono::steady_clock;

inline Bytes CommandZero() {
  hart::Frame f;
  f.delimiter = 0x02;
  f.address = hart::ShortAddress(0);
  return hart::BuildFrame(f);
}

inline hartlink::HartIpClientOptions Quick(std::chrono::milliseconds timer = 60000ms) {
  hartlink::HartIpClientOptions o;
  o.connectTimeout = 1000ms;
  o.replyTimeout = 500ms;
  o.inactivityTimer = timer;
  return o;
}

// Waits up to `wait` for a condition.
template <class F>
bool Eventually(F condition, std::chrono::milliseconds wait = 2s) {
  const auto end = Clock::now() + wait;
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

inline Bytes Message(std::uint8_t id, std::uint16_t seq, const Bytes& body,
                     std::uint8_t version = 1) {
  hartlink::HartIpHeader h;
  h.version = version;
  h.id = id;
  h.sequence = seq;
  return hartlink::EncodeHartIp(h, body);
}

inline Bytes Initiate(std::uint16_t seq, std::uint32_t timerMs, std::uint8_t version = 1) {
  Bytes body{1};
  hart::AppendUnsigned(body, timerMs, 4);
  return Message(hartlink::kHipSessionInitiate, seq, body, version);
}

// A bare TCP connection for speaking HART-IP by hand.
class RawSocket {
 public:
  explicit RawSocket(std::uint16_t port) : RawSocket() { Connect(port); }
  // A socket not connected yet (see Connect).
  RawSocket() { fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
  void Connect(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawSocket() { ::close(fd_); }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;
  bool connected() const { return connected_; }
  void Send(const Bytes& b) {
    ASSERT_EQ(::send(fd_, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size()));
  }
  // Sends without checking: the server may have closed the connection already.
  bool TrySend(const Bytes& b) {
    return ::send(fd_, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
  }
  // Everything that arrives within `wait`; `closed` tells whether the peer closed.
  Bytes Receive(std::chrono::milliseconds wait, bool* closed = nullptr, std::size_t want = 8) {
    Bytes out;
    const auto end = Clock::now() + wait;
    if (closed) *closed = false;
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) break;
      std::uint8_t buf[512];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        if (closed) *closed = true;
        break;
      }
      out.insert(out.end(), buf, buf + n);
      if (out.size() >= 8 && out.size() >= hart::ReadUnsigned(&out[6], 2) && out.size() >= want) {
        break;
      }
    }
    return out;
  }
  // Reads and drops whatever arrives until the peer closes or `wait` passes; true when closed.
  bool ClosedWithin(std::chrono::milliseconds wait) {
    const auto end = Clock::now() + wait;
    while (Clock::now() < end) {
      bool closed = false;
      Receive(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()), &closed,
              1 << 20);
      if (closed) return true;
    }
    return false;
  }
  // Reads and drops what arrives on `fd` until its peer closes or `end`.
  static void DrainUntilClosed(int fd, Clock::time_point end) {
    while (Clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      std::uint8_t buf[512];
      if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// A bare UDP socket on loopback for speaking HART-IP datagrams by hand.
class RawUdp {
 public:
  explicit RawUdp(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawUdp() { ::close(fd_); }
  RawUdp(const RawUdp&) = delete;
  RawUdp& operator=(const RawUdp&) = delete;
  bool connected() const { return connected_; }
  void Send(const Bytes& b) {
    ASSERT_EQ(::send(fd_, b.data(), b.size(), 0), static_cast<ssize_t>(b.size()));
  }
  // The next datagram within `wait`; empty when none came.
  Bytes Receive(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return {};
    std::uint8_t buf[2048];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    return n > 0 ? Bytes(buf, buf + n) : Bytes();
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace hiptest
