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
#include <system_error>

#include "link/hart_ip.h"
#include "link/hart_ip_stream.h"

namespace hartlink {

using namespace stream;

namespace {

// A socket of `type` bound to `address` (listening, for TCP); -1 with errno when that fails.
int Bind(const addrinfo& address, int type) {
  const int fd = ::socket(address.ai_family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // Only TCP reuses the address (past connections in TIME_WAIT); over UDP it would let another
  // server share the port.
  const int one = 1;
  if ((type == SOCK_STREAM && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) ||
      ::bind(fd, address.ai_addr, address.ai_addrlen) != 0 ||
      (type == SOCK_STREAM && ::listen(fd, 16) != 0)) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

void SetPort(sockaddr& address, std::uint16_t port) {
  if (address.sa_family == AF_INET6) {
    reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(port);
  } else {
    reinterpret_cast<sockaddr_in&>(address).sin_port = htons(port);
  }
}

std::uint16_t PortOf(int fd) {
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

}  // namespace

HartIpServer::HartIpServer(std::shared_ptr<hart::FieldDevice> device, HartIpServerOptions options)
    : device_(std::move(device)), options_(std::move(options)), slots_(options_.maxSessions) {
  if (!device_) throw LinkError("HART-IP server: no device");
  const std::string where =
      "HART-IP server " + options_.bindAddress + ":" + std::to_string(options_.port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int rc = ::getaddrinfo(options_.bindAddress.c_str(),
                                   std::to_string(options_.port).c_str(), &hints, &found)) {
    throw LinkError(where + ": bad bind address: " + ::gai_strerror(rc));
  }
  // TCP and UDP on the same port: a free port for TCP is tried for UDP too, and another one
  // taken when UDP has it in use already.
  std::string why;
  for (int attempt = 0; listen_ < 0 || udp_ < 0; ++attempt) {
    SetPort(*found->ai_addr, options_.port);
    listen_ = Bind(*found, SOCK_STREAM);
    if (listen_ < 0) {
      why = std::strerror(errno);
      break;
    }
    port_ = PortOf(listen_);
    SetPort(*found->ai_addr, port_);
    udp_ = Bind(*found, SOCK_DGRAM);
    if (udp_ >= 0) break;
    why = std::string("UDP: ") + std::strerror(errno);
    const bool again = errno == EADDRINUSE && options_.port == 0 && attempt < 20;
    ::close(listen_);
    listen_ = -1;
    if (!again) break;
  }
  ::freeaddrinfo(found);
  if (listen_ < 0) throw LinkError(where + ": cannot listen: " + why);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(listen_);
    ::close(udp_);
    throw LinkError(where + ": " + std::strerror(errno));
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  acceptor_ = std::thread([this] { AcceptLoop(); });
  udpServer_ = std::thread([this] { UdpLoop(); });
}

HartIpServer::~HartIpServer() { Stop(); }

void HartIpServer::Stop() {
  if (stopping_.exchange(true)) return;
  const std::uint8_t b = 1;
  [[maybe_unused]] const ssize_t w = ::write(wakeWrite_, &b, 1);
  if (acceptor_.joinable()) acceptor_.join();
  if (udpServer_.joinable()) udpServer_.join();
  {
    std::lock_guard lock(mutex_);
    for (auto& c : connections_) {
      if (c.fd >= 0) ::shutdown(c.fd, SHUT_RDWR);
    }
  }
  Reap(true);
  ::close(listen_);
  ::close(udp_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

void HartIpServer::Reap(bool all) {
  std::list<Connection> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      auto next = std::next(it);
      if (all || it->done) finished.splice(finished.end(), connections_, it);
      it = next;
    }
  }
  for (auto& c : finished) {
    if (c.thread.joinable()) c.thread.join();
  }
}

void HartIpServer::AcceptLoop() {
  // After a failed accept the listening socket stays readable: the acceptor then waits (for
  // Stop only) before it tries again, twice as long after each failure in a row.
  constexpr Millis kFirstPause{10}, kLongestPause{1000};
  Millis pause{0};
  while (!stopping_) {
    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {listen_, POLLIN, 0}};
    const int r = ::poll(fds, pause.count() > 0 ? 1 : 2,
                         pause.count() > 0 ? static_cast<int>(pause.count()) : 200);
    Reap(false);
    if (stopping_) break;
    if (r < 0 && errno != EINTR) {
      pause = std::clamp(pause * 2, kFirstPause, kLongestPause);
      continue;
    }
    if (pause.count() == 0 && !(fds[1].revents & POLLIN)) continue;
    pause = AcceptOne() ? Millis(0) : std::clamp(pause * 2, kFirstPause, kLongestPause);
  }
}

bool HartIpServer::AcceptOne() {
  const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    switch (errno) {
      case EAGAIN:
      case EINTR:
      case ECONNABORTED:
      case EPROTO:
      case EPERM:
      case ENETDOWN:
      case ENETUNREACH:
      case EHOSTDOWN:
      case EHOSTUNREACH:
      case ENONET:
      case ENOPROTOOPT:
      case EOPNOTSUPP:
        return true;  // nothing waiting, or a connection that went away: no fault of ours
      default:
        ++acceptFailures_;  // EMFILE, ENFILE, ENOBUFS, ENOMEM, ...
        return false;
    }
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::lock_guard lock(mutex_);
  const auto live = static_cast<std::size_t>(std::count_if(
      connections_.begin(), connections_.end(), [](const Connection& c) { return !c.done; }));
  const std::size_t standing = slots_.InUse();
  if (live >= standing + options_.maxWaitingConnections) {
    ::close(fd);  // too many connections without a session: this one gets none of our time
    return true;
  }
  Connection& c = connections_.emplace_back();
  c.fd = fd;
  try {
    c.thread = std::thread([this, &c] { Serve(c); });
  } catch (const std::system_error&) {
    ::close(fd);
    connections_.pop_back();
    ++acceptFailures_;
    return false;
  }
  return true;
}

void HartIpServer::Serve(Connection& c) {
  const int fd = c.fd;
  {
    HartIpSession session(
        *device_, slots_,
        {options_.initiateTimeout, options_.minInactivityTimer, options_.maxInactivityTimer},
        Clock::now());
    while (!stopping_) {
      // Until the session stands, the initiate timeout bounds everything, messages and answers.
      const auto latest = session.Standing() ? Clock::time_point::max() : session.NextDeadline();
      HartIpHeader h;
      Bytes body;
      const Io io =
          ReadMessage(fd, h, body, {session.NextDeadline(), options_.messageTimeout, latest});
      if (io == Io::Timeout && session.Standing()) ++closedIdle_;
      if (io != Io::Ok && io != Io::Malformed) break;
      const auto step = io == Io::Malformed
                            ? HartIpSession::Malformed(h, h.length < kHartIpHeaderSize)
                            : session.Handle(h, body, Clock::now());
      if (step.answer &&
          WriteAll(fd, *step.answer, std::min(Clock::now() + options_.messageTimeout, latest)) !=
              Io::Ok) {
        break;
      }
      if (step.end) break;
    }
  }  // a standing session gives back its slot here
  std::lock_guard lock(mutex_);
  ::close(fd);
  c.fd = -1;
  c.done = true;
}

}  // namespace hartlink
