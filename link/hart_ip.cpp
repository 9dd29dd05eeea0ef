/*
 * Carries HART frames over HART-IP on TCP, as a client and as a server. EncodeHartIp and
 * DecodeHartIpHeader convert the eight-byte header. The file-local helpers drive nonblocking
 * sockets with poll against absolute deadlines. The client connects, initiates a session and then
 * runs every message through Transact under mutex_, shared by Exchange, KeepAlive, Close and a
 * keep-alive thread. The server's acceptor thread accepts connections, refuses those beyond
 * maxSessions and runs Serve on one thread per connection. Reap joins finished threads, and Stop
 * wakes the acceptor through a pipe.
 */
#include "link/hart_ip.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hart/wire.h"

namespace hartlink {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::uint8_t> EncodeHartIp(const HartIpHeader& header,
                                       const std::vector<std::uint8_t>& body) {
  // The length field is computed from the body size and counts header plus body; header.length is
  // not used.
  Bytes out{header.version, header.type, header.id, header.status};
  hart::AppendUnsigned(out, header.sequence, 2);
  hart::AppendUnsigned(out, static_cast<std::uint32_t>(kHartIpHeaderSize + body.size()), 2);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Reads eight bytes from b without any bounds check, so the caller must supply them.
HartIpHeader DecodeHartIpHeader(const std::uint8_t* b) {
  HartIpHeader h;
  h.version = b[0];
  h.type = b[1];
  h.id = b[2];
  h.status = b[3];
  h.sequence = static_cast<std::uint16_t>(hart::ReadUnsigned(b + 4, 2));
  h.length = static_cast<std::uint16_t>(hart::ReadUnsigned(b + 6, 2));
  return h;
}

namespace {

enum class Io { Ok, Timeout, Closed, Failed, Malformed };

// Clamping at 0 makes an expired deadline poll without waiting; the upper bound keeps the value
// within int.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Millis>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// Each retry after EINTR recomputes the wait from the deadline, so interruptions never extend it.
Io WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, RemainingMs(deadline));
    if (r > 0) return Io::Ok;
    if (r == 0) return Io::Timeout;
    if (errno != EINTR) return Io::Failed;
  }
}

Io ReadExact(int fd, std::uint8_t* p, std::size_t n, Clock::time_point deadline) {
  std::size_t got = 0;
  while (got < n) {
    if (const Io w = WaitFor(fd, POLLIN, deadline); w != Io::Ok) return w;
    // Poll first, then a nonblocking recv; a spurious wakeup (EAGAIN) just returns to poll.
    const ssize_t r = ::recv(fd, p + got, n - got, MSG_DONTWAIT);
    // A return of 0 is an orderly shutdown by the peer.
    if (r == 0) return Io::Closed;
    if (r < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return errno == ECONNRESET ? Io::Closed : Io::Failed;
    }
    got += static_cast<std::size_t>(r);
  }
  return Io::Ok;
}

Io WriteAll(int fd, const Bytes& data, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < data.size()) {
    if (const Io w = WaitFor(fd, POLLOUT, deadline); w != Io::Ok) return w;
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a signal.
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

// One message: waits for its first byte until `first`, then allows `rest` for the remainder.
// A byte count outside 8..kHartIpMaxMessage is a malformed message (nothing more is read).
Io ReadMessage(int fd, HartIpHeader& h, Bytes& body, Clock::time_point first, Millis rest) {
  // `first` bounds only the wait for the first byte.
  if (const Io w = WaitFor(fd, POLLIN, first); w != Io::Ok) return w;
  // Example: first = t+2000 and rest 2000; if the first byte comes at t+1500, the rest must arrive
  // by t+3500. If the first byte comes early, `first` still applies.
  const auto deadline = std::max(first, Clock::now() + rest);
  std::uint8_t head[kHartIpHeaderSize];
  if (const Io r = ReadExact(fd, head, sizeof head, deadline); r != Io::Ok) return r;
  h = DecodeHartIpHeader(head);
  // Checked before allocating; after Malformed the stream position is unknown, and every caller
  // then ends the connection.
  if (h.length < kHartIpHeaderSize || h.length > kHartIpMaxMessage) return Io::Malformed;
  body.assign(h.length - kHartIpHeaderSize, 0);
  if (body.empty()) return Io::Ok;
  return ReadExact(fd, body.data(), body.size(), deadline);
}

std::string Describe(Io io) {
  switch (io) {
    case Io::Timeout:
      return "timed out";
    case Io::Closed:
      return "connection closed by the peer";
    case Io::Malformed:
      return "malformed message (byte count out of bounds)";
    default:
      // Failed (and Ok) fall through to errno, which must still hold the code of the failing call.
      return std::strerror(errno);
  }
}

std::string StatusText(std::uint8_t status) {
  switch (status) {
    case kHipInvalidSelection:
      return "invalid selection";
    case kHipTooFewBytes:
      return "too few data bytes";
    case kHipVersionNotSupported:
      return "version not supported";
    case kHipAllSessionsInUse:
      return "all sessions in use";
    default:
      return "status " + std::to_string(status);
  }
}

}  // namespace

// ------------------------------------------------------------------ client

HartIpClient::HartIpClient(const std::string& host, std::uint16_t port, HartIpClientOptions options)
    : where_("HART-IP " + host + ":" + std::to_string(port)), options_(options) {
  // Tries each resolved address in turn until one connects.
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found)) {
    throw LinkError(where_ + ": cannot resolve the address: " + ::gai_strerror(rc));
  }
  std::string lastError = "no address";
  // A single deadline covers all address attempts together, not each one.
  const auto deadline = Clock::now() + options_.connectTimeout;
  for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      lastError = std::strerror(errno);
      continue;
    }
    // A nonblocking connect usually reports EINPROGRESS; completion shows up as writability.
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      lastError = std::strerror(errno);
      ::close(fd);
      continue;
    }
    const Io w = WaitFor(fd, POLLOUT, deadline);
    int err = 0;
    socklen_t len = sizeof err;
    // SO_ERROR holds the outcome of the pending connect.
    if (w == Io::Ok) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (w != Io::Ok || err != 0) {
      lastError = w == Io::Timeout
                      ? "timed out after " + std::to_string(options_.connectTimeout.count()) + " ms"
                      : std::strerror(err ? err : errno);
      ::close(fd);
      continue;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = fd;
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) throw LinkError(where_ + ": cannot connect: " + lastError);

  // Transact expects the lock held; the keep-alive thread does not exist yet.
  std::lock_guard lock(mutex_);
  Bytes body{static_cast<std::uint8_t>(options_.primaryMaster ? 1 : 0)};
  // The initiate body is the master flag byte followed by the requested inactivity timer in ms as
  // 4 bytes.
  hart::AppendUnsigned(body, static_cast<std::uint32_t>(options_.inactivityTimer.count()), 4);
  std::uint8_t status = 0;
  const Bytes answer = Transact(kHipSessionInitiate, body, &status);
  if (status != kHipOk) Fail("session initiate refused: " + StatusText(status));
  // The granted timer is read from bytes 1-4 of the answer; a short answer or a zero value falls
  // back to the requested timer.
  granted_ = answer.size() >= 5 ? Millis(hart::ReadUnsigned(answer.data() + 1, 4))
                                : options_.inactivityTimer;
  if (granted_.count() <= 0) granted_ = options_.inactivityTimer;
  // Started last, so the loop sees granted_ and the lastTraffic_ set by the initiate.
  keepAlive_ = std::thread([this] { KeepAliveLoop(); });
}

HartIpClient::~HartIpClient() { Close(); }

bool HartIpClient::Open() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

// Called with the lock held; setting fd_ to -1 makes every later Transact fail at once.
void HartIpClient::Fail(const std::string& why) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  throw LinkError(where_ + ": " + why);
}

Bytes HartIpClient::Transact(std::uint8_t id, const Bytes& body, std::uint8_t* status) {
  if (fd_ < 0) throw LinkError(where_ + ": the session is closed");
  HartIpHeader h;
  h.id = id;
  // The uint16_t counter wraps from 65535 to 0.
  h.sequence = ++sequence_;
  // One deadline bounds the send and every read that follows it.
  const auto deadline = Clock::now() + options_.replyTimeout;
  if (const Io w = WriteAll(fd_, EncodeHartIp(h, body), deadline); w != Io::Ok) {
    Fail("cannot send: " + Describe(w));
  }
  for (;;) {
    HartIpHeader r;
    Bytes answer;
    const Io io = ReadMessage(fd_, r, answer, deadline, options_.replyTimeout);
    // Only here does the socket stay open: a timeout skips Fail.
    if (io == Io::Timeout) {
      // The session stays; a late answer is recognised by its sequence number and dropped.
      throw LinkError(where_ + ": no reply within " +
                      std::to_string(options_.replyTimeout.count()) + " ms");
    }
    if (io != Io::Ok) Fail(Describe(io));
    // A mismatched message is dropped and reading goes on until the same deadline.
    if (r.sequence != h.sequence || r.id != id) continue;  // an answer to an earlier request
    // A NAK closes the connection.
    if (r.type == kHipNak) Fail("request refused: " + StatusText(r.status));
    // Other message types for this sequence are skipped.
    if (r.type != kHipResponse) continue;
    // Only a matching response counts as traffic, and it postpones the next keep-alive.
    lastTraffic_ = Clock::now();
    *status = r.status;
    return answer;
  }
}

std::vector<std::uint8_t> HartIpClient::Exchange(const std::vector<std::uint8_t>& request) {
  // Checked before taking the lock.
  if (request.size() > hart::kMaxFrameLength) {
    throw LinkError(where_ + ": frame of " + std::to_string(request.size()) +
                    " bytes is longer than a HART frame");
  }
  std::lock_guard lock(mutex_);
  std::uint8_t status = 0;
  Bytes reply = Transact(kHipPdu, request, &status);
  // A non-OK status raises but leaves the session open.
  if (status != kHipOk) throw LinkError(where_ + ": PDU refused: " + StatusText(status));
  if (reply.empty()) throw LinkError(where_ + ": empty reply");
  return reply;
}

void HartIpClient::KeepAlive() {
  std::lock_guard lock(mutex_);
  std::uint8_t status = 0;
  Transact(kHipKeepAlive, {}, &status);
  ++keepAlives_;
}

void HartIpClient::KeepAliveLoop() {
  std::unique_lock lock(mutex_);
  // A third of the granted timer, at least 10 ms; a 60000 ms grant gives 20000 ms.
  const Millis period = std::max(granted_ / 3, Millis(10));
  while (!stopping_ && fd_ >= 0) {
    // Waiting releases mutex_ so Exchange can run; it returns true only once stopping_ is set.
    if (wake_.wait_until(lock, lastTraffic_ + period, [this] { return stopping_; })) break;
    if (fd_ < 0) break;
    // Traffic during the wait moved lastTraffic_, so the wait starts over.
    if (Clock::now() < lastTraffic_ + period) continue;
    try {
      std::uint8_t status = 0;
      Transact(kHipKeepAlive, {}, &status);
      ++keepAlives_;
    } catch (const LinkError&) {
      // If Fail closed the socket, fd_ < 0 ends the loop; after a timeout the socket stays.
      lastTraffic_ = Clock::now();  // try again a period later, unless the socket is gone
    }
  }
}

void HartIpClient::Close() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the keep-alive loop's predicate sees it.
    stopping_ = true;
    if (fd_ >= 0) {
      try {
        std::uint8_t status = 0;
        // Best effort: the close message is sent but its outcome is ignored.
        Transact(kHipSessionClose, {}, &status);
      } catch (const LinkError&) {
        // the server is gone already: closing our end is all that is left
      }
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
    }
  }
  // Notified after releasing the lock, so the woken thread can take it.
  wake_.notify_all();
  // Keeps Close from joining its own thread.
  if (keepAlive_.joinable() && keepAlive_.get_id() != std::this_thread::get_id()) {
    keepAlive_.join();
  }
}

// ------------------------------------------------------------------ server

HartIpServer::HartIpServer(std::shared_ptr<hart::FieldDevice> device, HartIpServerOptions options)
    : device_(std::move(device)), options_(std::move(options)) {
  if (!device_) throw LinkError("HART-IP server: no device");
  const std::string where =
      "HART-IP server " + options_.bindAddress + ":" + std::to_string(options_.port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Numeric host and service only, so there is no name lookup; only the first result is bound.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int rc = ::getaddrinfo(options_.bindAddress.c_str(),
                                   std::to_string(options_.port).c_str(), &hints, &found)) {
    throw LinkError(where + ": bad bind address: " + ::gai_strerror(rc));
  }
  const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, 0);
  const int one = 1;
  // SO_REUSEADDR lets a restarted server bind the port again right away; the backlog is 16.
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
    const std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::freeaddrinfo(found);
    throw LinkError(where + ": cannot listen: " + why);
  }
  ::freeaddrinfo(found);
  listen_ = fd;
  // With port 0 the kernel picks the port, so Port() reads the bound one back.
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&bound), &len);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  int pipeFds[2];
  // The acceptor polls the read end, so one byte written by Stop wakes it.
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(listen_);
    throw LinkError(where + ": " + std::strerror(errno));
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  // Started last, after every descriptor it uses is set.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

HartIpServer::~HartIpServer() { Stop(); }

void HartIpServer::Stop() {
  // Only the first caller shuts down; later callers return at once.
  if (stopping_.exchange(true)) return;
  const std::uint8_t b = 1;
  // Makes the acceptor's poll return before its 200 ms timeout.
  [[maybe_unused]] const ssize_t w = ::write(wakeWrite_, &b, 1);
  // Joining the acceptor first ensures no new session is added during shutdown.
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (auto& s : sessions_) {
      // shutdown wakes Serve threads blocked in poll; each closes its own descriptor.
      if (s.fd >= 0) ::shutdown(s.fd, SHUT_RDWR);
    }
  }
  // Reap joins outside the lock, because each Serve locks mutex_ as it finishes.
  Reap(true);
  ::close(listen_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

std::size_t HartIpServer::ActiveSessions() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(sessions_.begin(), sessions_.end(), [](const Session& s) { return !s.done; }));
}

void HartIpServer::Reap(bool all) {
  // Splicing moves list nodes without invalidating the Session references held by serving threads.
  std::list<Session> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      auto next = std::next(it);
      if (all || it->done) finished.splice(finished.end(), sessions_, it);
      it = next;
    }
  }
  for (auto& s : finished) {
    if (s.thread.joinable()) s.thread.join();
  }
}

void HartIpServer::AcceptLoop() {
  while (!stopping_) {
    pollfd fds[2] = {{listen_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    // The 200 ms timeout lets finished sessions be reaped and stopping_ be checked even when idle.
    const int r = ::poll(fds, 2, 200);
    Reap(false);
    if (stopping_) break;
    // A wake-pipe byte or a timeout does not accept; the pipe is never drained, but stopping_ is
    // already set.
    if (r <= 0 || !(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::unique_lock lock(mutex_);
    const auto active =
        std::count_if(sessions_.begin(), sessions_.end(), [](const Session& s) { return !s.done; });
    // Only sessions not marked done count, even if they are not yet reaped.
    if (static_cast<std::size_t>(active) >= options_.maxSessions) {
      lock.unlock();
      // Refuse runs unlocked because it can block for up to a second.
      Refuse(fd);
      continue;
    }
    // std::list keeps s at a fixed address while other nodes are spliced out, so the thread may
    // keep the reference.
    Session& s = sessions_.emplace_back();
    s.fd = fd;
    // The thread is assigned while the lock is held, and Serve sets done under the same lock, so
    // Reap never sees done before the thread member is set.
    s.thread = std::thread([this, &s] { Serve(s); });
  }
}

void HartIpServer::Refuse(int fd) {
  // Answer a session initiate with "all sessions in use", within a short time.
  const auto deadline = Clock::now() + std::min(options_.initiateTimeout, Millis(1000));
  HartIpHeader h;
  Bytes body;
  // Only a session initiate gets an answer; anything else is closed silently.
  if (ReadMessage(fd, h, body, deadline, Millis(200)) == Io::Ok && h.type == kHipRequest &&
      h.id == kHipSessionInitiate) {
    // Copying the request echoes its version, id and sequence.
    HartIpHeader r = h;
    r.type = kHipResponse;
    r.status = kHipAllSessionsInUse;
    WriteAll(fd, EncodeHartIp(r, {}), Clock::now() + Millis(200));
  }
  // Counted for every refused connection, answered or not.
  ++refused_;
  ::close(fd);
}

void HartIpServer::Serve(Session& s) {
  const int fd = s.fd;
  bool initiated = false;
  // Until the initiate, the deadline comes from initiateTimeout; afterwards it comes from the
  // granted timer.
  Millis timer = options_.initiateTimeout;
  auto deadline = Clock::now() + timer;
  // Echoes the id and sequence; returns false when the write fails, which ends the connection.
  auto respond = [&](const HartIpHeader& request, std::uint8_t status, const Bytes& body) {
    HartIpHeader r;
    r.type = kHipResponse;
    r.id = request.id;
    r.status = status;
    r.sequence = request.sequence;
    return WriteAll(fd, EncodeHartIp(r, body), Clock::now() + options_.messageTimeout) == Io::Ok;
  };
  while (!stopping_) {
    HartIpHeader h;
    Bytes body;
    const Io io = ReadMessage(fd, h, body, deadline, options_.messageTimeout);
    // Idle closes count only after a session was initiated.
    if (io == Io::Timeout && initiated) ++closedIdle_;
    // Any message type other than a request ends the connection.
    if (io != Io::Ok || h.type != kHipRequest) break;
    if (h.version != 1) {
      // Only an initiate gets a version-not-supported answer; other requests end silently.
      if (h.id == kHipSessionInitiate) respond(h, kHipVersionNotSupported, {});
      break;
    }
    bool keep = true;
    switch (h.id) {
      case kHipSessionInitiate: {
        // A second initiate is answered with an error, and the session continues if the write
        // succeeds.
        if (initiated) {
          keep = respond(h, kHipInvalidSelection, {});
          break;
        }
        // Needs the master byte plus the 4-byte timer.
        if (body.size() < 5) {
          keep = respond(h, kHipTooFewBytes, {});
          break;
        }
        if (body[0] > 1) {
          keep = respond(h, kHipInvalidSelection, {});
          break;
        }
        // Example: a request of 50 ms with a minimum of 100 ms is granted 100 ms; the answer
        // echoes the master byte.
        timer = std::clamp(Millis(hart::ReadUnsigned(body.data() + 1, 4)),
                           options_.minInactivityTimer, options_.maxInactivityTimer);
        Bytes granted{body[0]};
        hart::AppendUnsigned(granted, static_cast<std::uint32_t>(timer.count()), 4);
        initiated = true;
        keep = respond(h, kHipOk, granted);
        break;
      }
      case kHipSessionClose:
        // The close is answered and the connection ends whatever the write result.
        respond(h, kHipOk, {});
        keep = false;
        break;
      case kHipKeepAlive:
        // A keep-alive before initiate ends the connection without an answer.
        keep = initiated && respond(h, kHipOk, {});
        break;
      case kHipPdu: {
        // A PDU before initiate closes the connection silently.
        if (!initiated) {
          keep = false;
          break;
        }
        // Passes the request frame to the device; an empty reply sends nothing but keeps the
        // session.
        const Bytes reply = device_->Handle(body);
        // A frame the transmitter does not answer gets no answer here either.
        if (!reply.empty()) keep = respond(h, kHipOk, reply);
        break;
      }
      default: {
        // Unknown ids get a NAK that echoes the request header.
        HartIpHeader r = h;
        r.type = kHipNak;
        r.status = kHipInvalidSelection;
        keep = WriteAll(fd, EncodeHartIp(r, {}), Clock::now() + options_.messageTimeout) == Io::Ok;
        break;
      }
    }
    if (!keep) break;
    // Restarted after each handled message, so the timer measures silence between messages.
    deadline = Clock::now() + timer;
  }
  // Closing and marking done under the lock keeps Stop from shutting down a descriptor that is
  // already closed.
  std::lock_guard lock(mutex_);
  ::close(fd);
  s.fd = -1;
  s.done = true;
}

}  // namespace hartlink
