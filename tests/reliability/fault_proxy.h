// A HART-IP proxy on loopback that puts one fault on the wire between a client and a server:
// the n-th token-passing request is dropped, answered late, answered with a corrupted or
// truncated frame, refused with a response code by the proxy itself (the transmitter never
// sees it), or the connection is cut there. Everything else passes unchanged.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hart/wire.h"
#include "link/hart_ip.h"

namespace reliability {

using Bytes = std::vector<std::uint8_t>;
using Millis = std::chrono::milliseconds;

enum class Fault { None, Drop, Delay, Corrupt, Truncate, ResponseCode, Disconnect };

inline const char* FaultName(Fault f) {
  switch (f) {
    case Fault::None:
      return "none";
    case Fault::Drop:
      return "drop";
    case Fault::Delay:
      return "delay";
    case Fault::Corrupt:
      return "corrupt";
    case Fault::Truncate:
      return "truncate";
    case Fault::ResponseCode:
      return "response code";
    case Fault::Disconnect:
      return "disconnect";
  }
  return "?";
}

struct FaultPlan {
  Fault fault = Fault::None;
  int atPdu = 0;                  // 1-based number of the token-passing request it hits
  Millis delay{0};                // Delay: how late the answer comes
  std::uint8_t responseCode = 0;  // ResponseCode: the code of the refusal
};

// The reply a transmitter refusing `request` with `code` sends: no data.
inline Bytes Refusal(const Bytes& request, std::uint8_t code) {
  auto f = hart::ParseFrame(request);
  if (!f) return {};
  hart::Frame r;
  r.delimiter = static_cast<std::uint8_t>((f->delimiter & hart::kLongAddressBit) | hart::kAck);
  r.address = f->address;
  r.command = f->command;
  r.body = {code, 0};
  return hart::BuildFrame(r);
}

class FaultProxy {
 public:
  FaultProxy(std::uint16_t upstreamPort, FaultPlan plan) : upstream_(upstreamPort), plan_(plan) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 4) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      throw std::runtime_error("proxy: cannot listen on loopback");
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~FaultProxy() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
  }
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  std::uint16_t Port() const { return port_; }
  int Pdus() const { return pdus_; }
  // The HART command of the request the fault hit (-1 before it did).
  int FaultedCommand() const { return faulted_; }

 private:
  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }

  // Waits for the fd to be readable, in short steps so a stop is seen; false on stop.
  bool Readable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  bool ReadExact(int fd, std::uint8_t* p, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
      if (!Readable(fd)) return false;
      const ssize_t r = ::recv(fd, p + got, n - got, 0);
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  }
  // One whole HART-IP message.
  bool ReadMessage(int fd, Bytes& out) {
    out.assign(hartlink::kHartIpHeaderSize, 0);
    if (!ReadExact(fd, out.data(), out.size())) return false;
    const auto h = hartlink::DecodeHartIpHeader(out.data());
    if (h.length < hartlink::kHartIpHeaderSize) return false;
    out.resize(h.length);
    return ReadExact(fd, out.data() + hartlink::kHartIpHeaderSize,
                     h.length - hartlink::kHartIpHeaderSize);
  }
  static bool Send(int fd, const Bytes& b) {
    return ::send(fd, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
  }
  static Bytes Body(const Bytes& message) {
    return Bytes(message.begin() + hartlink::kHartIpHeaderSize, message.end());
  }
  static Bytes WithBody(const Bytes& message, const Bytes& body) {
    return hartlink::EncodeHartIp(hartlink::DecodeHartIpHeader(message.data()), body);
  }

  void Run() {
    while (!stop_) {
      if (!Readable(listen_)) return;
      const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a = Loopback(upstream_);
      if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        Serve(client, server);
      }
      ::close(server);
      ::close(client);
    }
  }

  // Requests and responses alternate on a HART-IP session, so one loop carries both ways.
  void Serve(int client, int server) {
    Bytes request, response;
    while (ReadMessage(client, request)) {
      const auto h = hartlink::DecodeHartIpHeader(request.data());
      const bool pdu = h.type == hartlink::kHipRequest && h.id == hartlink::kHipPdu;
      const bool hit = pdu && ++pdus_ == plan_.atPdu && plan_.fault != Fault::None;
      if (hit) {
        const auto f = hart::ParseFrame(Body(request));
        faulted_ = f ? f->command : 0;
      }
      if (hit && plan_.fault == Fault::Disconnect) return;
      if (hit && plan_.fault == Fault::Drop) continue;
      if (hit && plan_.fault == Fault::ResponseCode) {
        hartlink::HartIpHeader r = h;
        r.type = hartlink::kHipResponse;
        if (!Send(client, hartlink::EncodeHartIp(r, Refusal(Body(request), plan_.responseCode))))
          return;
        continue;
      }
      if (!Send(server, request) || !ReadMessage(server, response)) return;
      if (hit && plan_.fault == Fault::Delay) {
        const auto until = std::chrono::steady_clock::now() + plan_.delay;
        while (!stop_ && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(Millis(5));
        }
      }
      if (hit && plan_.fault == Fault::Corrupt) {
        Bytes body = Body(response);
        if (body.size() > 2) body[body.size() / 2] ^= 0x5A;  // inside the frame, not its checksum
        response = WithBody(response, body);
      }
      if (hit && plan_.fault == Fault::Truncate) {
        Bytes body = Body(response);
        body.resize(body.size() > 4 ? body.size() - 3 : 1);
        response = WithBody(response, body);
      }
      if (!Send(client, response)) return;
    }
  }

  std::uint16_t upstream_;
  FaultPlan plan_;
  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> pdus_{0};
  std::atomic<int> faulted_{-1};
  std::thread thread_;
};

}  // namespace reliability
