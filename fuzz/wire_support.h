// Shared by the wire targets: one engine over the component for the whole run, values of one
// exchange in a plain map, frames to the simulated transmitter, and loopback sockets.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/codec.h"
#include "engine/engine.h"
#include "fuzz/fuzz_target.h"
#include "hart/wire.h"

namespace fuzz {

// The engine with every item registered, for the whole run.
inline engine::Engine& WireEngine() {
  static const std::unique_ptr<engine::Engine> e = [] {
    auto engine = std::make_unique<engine::Engine>(
        engine::Component::LoadFile(engine::Component::DefaultPath()));
    engine->Register();
    return engine;
  }();
  return *e;
}

// Each input starts from an empty data set and leaves one (diagnostics included).
class EmptyDataSet {
 public:
  EmptyDataSet() { Clear(); }
  ~EmptyDataSet() { Clear(); }
  EmptyDataSet(const EmptyDataSet&) = delete;
  EmptyDataSet& operator=(const EmptyDataSet&) = delete;

 private:
  static void Clear() {
    engine::Engine& e = WireEngine();
    std::vector<std::string> names;
    for (const auto& [name, value] : e.Values()) names.push_back(name);
    for (const auto& name : names) e.ClearValue(name);
    e.Diagnostics().clear();
  }
};

inline const std::vector<std::string>& CommandNames() {
  static const std::vector<std::string> names = WireEngine().CommandList();
  return names;
}

// The values one exchange reads and writes.
class ValueMap : public engine::ValueAccess {
 public:
  std::map<std::string, host::Variant> values;
  host::Variant Get(const std::string& name) override {
    auto it = values.find(name);
    return it == values.end() ? host::Variant() : it->second;
  }
  void Set(const std::string& name, const host::Variant& value) override { values[name] = value; }
};

// The variables of a data-item list, in frame order.
inline std::vector<std::string> ItemNames(const engine::DataItemListObj* list) {
  std::vector<std::string> out;
  if (!list) return out;
  for (const auto& item : list->items) {
    if (item->kind == 1 && item->ref) out.push_back(item->ref->Name());
  }
  return out;
}

inline const engine::TransactionObj* FirstTransaction(const engine::CommandObj& c) {
  if (!c.transactions || c.transactions->items.empty()) return nullptr;
  return c.transactions->items.front().get();
}

// A reply frame must be whole: checksum, byte count, an acknowledgement of the same command,
// two status bytes; an error reply carries no data.
inline hart::Frame CheckReply(const hart::Bytes& reply, std::uint8_t command) {
  std::string why;
  auto f = hart::ParseFrame(reply, &why);
  if (!f) Fail("the transmitter sent a broken frame: " + why);
  if (f->FrameType() != hart::kAck || f->command != command || f->body.size() < 2) {
    Fail("the transmitter's reply does not answer command " + std::to_string(command));
  }
  const std::uint8_t code = f->body[0];
  if (code != 0 && code != 8 && f->body.size() != 2) {
    Fail("an error reply (" + std::to_string(code) + ") to command " + std::to_string(command) +
         " carries data");
  }
  return *f;
}

// ------------------------------------------------------------------ loopback sockets

using Clock = std::chrono::steady_clock;

inline bool WaitFd(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// A connection to a loopback port. Thousands of short connections a second use up the local
// ports (each closed one waits in TIME_WAIT); the kernel frees them again within a second or
// two, so a connect that finds no free port waits and tries again. Any other failure is one.
inline int ConnectLoopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto giveUp = Clock::now() + std::chrono::seconds(30);
  for (;;) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) Fail("no socket");
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return fd;
    }
    const int saved = errno;
    ::close(fd);
    if ((saved != EADDRNOTAVAIL && saved != EINTR) || Clock::now() > giveUp) {
      Fail("cannot connect to the loopback port " + std::to_string(port) + ": " +
           std::strerror(saved));
    }
    ::usleep(20000);
  }
}

// A listening socket on a free loopback port.
inline int ListenLoopback(std::uint16_t* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(fd, 8) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    Fail("cannot listen on loopback");
  }
  *port = ntohs(a.sin_port);
  return fd;
}

// Sends what it can; the peer may close at any point.
inline void SendAll(int fd, const std::vector<std::uint8_t>& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

struct Received {
  std::vector<std::uint8_t> bytes;
  bool closed = false;  // the peer closed its end (cleanly or by reset)
  bool reset = false;
};

// Reads until the peer closes or the deadline passes.
inline Received ReadUntilClosed(int fd, Clock::time_point deadline) {
  Received out;
  std::uint8_t buf[4096];
  while (WaitFd(fd, POLLIN, deadline)) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.closed = true;
      out.reset = n < 0;
      break;
    }
    out.bytes.insert(out.bytes.end(), buf, buf + n);
  }
  return out;
}

}  // namespace fuzz
