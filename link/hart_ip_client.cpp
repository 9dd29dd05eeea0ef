/*
 * Connects to a HART-IP server over TCP or UDP, opens a session, then sends HART frames as PDU
 * requests and returns their replies. The constructor resolves the host, tries each address with a
 * nonblocking connect, sends a session initiate and starts a thread that sends keep-alives when
 * the link has been quiet. Every request goes through Transact with mutex_ held; Transact numbers
 * the request, writes it and reads messages until the matching answer arrives. Fail closes the
 * socket before it throws, so later calls see a closed session and the keep-alive loop stops;
 * Close sends a session close, then wakes and joins that thread.
 */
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
#include "link/hart_ip.h"
#include "link/hart_ip_datagram.h"
#include "link/hart_ip_stream.h"

namespace hartlink {

using namespace stream;

HartIpClient::HartIpClient(const std::string& host, std::uint16_t port, HartIpClientOptions options)
    : where_((options.transport == HartIpTransport::Udp ? "HART-IP/UDP " : "HART-IP ") + host +
             ":" + std::to_string(port)),
      options_(options) {
  const bool udp = options_.transport == HartIpTransport::Udp;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = udp ? SOCK_DGRAM : SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found)) {
    throw LinkError(where_ + ": cannot resolve the address: " + ::gai_strerror(rc));
  }
  std::string lastError = "no address";
  // One deadline covers all addresses, so an address tried after the time is spent gets a poll of
  // 0 ms.
  const auto deadline = Clock::now() + options_.connectTimeout;
  // The loop stops at the first address whose connect completes, because fd_ is then set.
  for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      lastError = std::strerror(errno);
      continue;
    }
    // A nonblocking connect normally returns EINPROGRESS; its outcome is reported later as
    // writability.
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      lastError = std::strerror(errno);
      ::close(fd);
      continue;
    }
    const Io w = WaitFor(fd, POLLOUT, deadline);
    int err = 0;
    socklen_t len = sizeof err;
    // Writability alone does not mean success; SO_ERROR holds the result of the pending connect.
    if (w == Io::Ok) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (w != Io::Ok || err != 0) {
      // Only the last address's failure is kept for the final error message.
      lastError = w == Io::Timeout
                      ? "timed out after " + std::to_string(options_.connectTimeout.count()) + " ms"
                      : std::strerror(err ? err : errno);
      ::close(fd);
      continue;
    }
    const int one = 1;
    // Without TCP_NODELAY, small requests could wait to be coalesced with later data.
    if (!udp) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fd_ = fd;
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) throw LinkError(where_ + ": cannot connect: " + lastError);

  std::lock_guard lock(mutex_);
  // The body has five bytes: 1 for a primary master or 0 otherwise, then the inactivity timer in
  // milliseconds as a 4-byte unsigned value.
  Bytes body{static_cast<std::uint8_t>(options_.primaryMaster ? 1 : 0)};
  hart::AppendUnsigned(body, static_cast<std::uint32_t>(options_.inactivityTimer.count()), 4);
  std::uint8_t status = 0;
  Bytes answer;
  try {
    answer = Transact(kHipSessionInitiate, body, &status);
  } catch (const LinkError&) {
    // The destructor does not run when the constructor throws, so the socket is closed here; Fail
    // may have closed it already, hence the check.
    if (fd_ >= 0) ::close(fd_);  // no object is left to close it
    fd_ = -1;
    throw;
  }
  // "Set to nearest possible value" grants a session with another inactivity timer.
  if (status != kHipOk && status != kHipSetToNearest) {
    Fail("session initiate refused: " + HartIpStatusText(status, kHipSessionInitiate));
  }
  // The granted timer is in bytes 1 to 4 of the answer; a shorter answer leaves the timer that was
  // asked for.
  granted_ = answer.size() >= 5 ? Millis(hart::ReadUnsigned(answer.data() + 1, 4))
                                : options_.inactivityTimer;
  // A granted 0 would give a keep-alive every 10 ms, so the requested timer is used instead.
  if (granted_.count() <= 0) granted_ = options_.inactivityTimer;
  // The thread starts while the lock is still held, so its loop only begins once the constructor
  // has returned.
  keepAlive_ = std::thread([this] { KeepAliveLoop(); });
}

HartIpClient::~HartIpClient() { Close(); }

bool HartIpClient::Open() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

void HartIpClient::Fail(const std::string& why) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  throw LinkError(where_ + ": " + why);
}

// Callers must hold mutex_.
Bytes HartIpClient::Transact(std::uint8_t id, const Bytes& body, std::uint8_t* status) {
  if (fd_ < 0) throw LinkError(where_ + ": the session is closed");
  HartIpHeader h;
  h.id = id;
  h.sequence = ++sequence_;
  const auto deadline = Clock::now() + options_.replyTimeout;
  if (const Io w = WriteAll(fd_, EncodeHartIp(h, body), deadline); w != Io::Ok) {
    Fail("cannot send: " + Describe(w));
  }
  const std::string noReply =
      "no reply within " + std::to_string(options_.replyTimeout.count()) + " ms";
  // Every message, whatever it is, counts against the one deadline of this request.
  const MessageDeadlines when{deadline, options_.replyTimeout, deadline};
  for (;;) {
    HartIpHeader r;
    Bytes answer;
    const Io io = Receive(r, answer, when);
    // The session stays; a late answer is recognised by its sequence number and dropped.
    if (io == Io::Timeout) throw NoReply(where_ + ": " + noReply);
    // Part of a message is left in the stream: nothing after it could be read in step.
    if (io == Io::Cut) Fail(noReply + " (an answer stopped before its end; session closed)");
    if (io != Io::Ok) Fail(Describe(io));
    // After a NoReply, the late answer to that request arrives here and is skipped.
    if (r.sequence != h.sequence || r.id != id) continue;  // an answer to an earlier request
    if (r.type == kHipNak) Fail("request refused: " + HartIpStatusText(r.status, r.id));
    if (r.type != kHipResponse) continue;
    // Any answered request counts as traffic, which postpones the next keep-alive.
    lastTraffic_ = Clock::now();
    *status = r.status;
    return answer;
  }
}
Io HartIpClient::Receive(HartIpHeader& h, Bytes& body, const MessageDeadlines& when) {
  if (options_.transport == HartIpTransport::Tcp) return ReadMessage(fd_, h, body, when);
  for (;;) {
    // A datagram that is not a message is dropped: the next one is read whole all the same.
    const Io io = datagram::ReadDatagram(fd_, h, body, when.firstBy);
    if (io != Io::Malformed) return io;
  }
}

std::vector<std::uint8_t> HartIpClient::Exchange(const std::vector<std::uint8_t>& request) {
  if (request.size() > hart::kMaxFrameLength) {
    throw LinkError(where_ + ": frame of " + std::to_string(request.size()) +
                    " bytes is longer than a HART frame");
  }
  std::lock_guard lock(mutex_);
  std::uint8_t status = 0;
  Bytes reply = Transact(kHipPdu, request, &status);
  // A refused PDU throws, but the session stays open because Fail is not called.
  if (status != kHipOk) throw LinkError(where_ + ": PDU refused: " + HartIpStatusText(status));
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
  // With a granted timer of 30000 ms, a keep-alive is sent after 10000 ms without traffic.
  const Millis period = std::max(granted_ / 3, Millis(10));
  while (!stopping_ && fd_ >= 0) {
    // wait_until releases mutex_ while it waits; with its predicate, it returns true only once
    // stopping_ is set.
    if (wake_.wait_until(lock, lastTraffic_ + period, [this] { return stopping_; })) break;
    if (fd_ < 0) break;
    // An Exchange that ran during the wait may have moved lastTraffic_, so the wait starts over.
    if (Clock::now() < lastTraffic_ + period) continue;
    try {
      std::uint8_t status = 0;
      Transact(kHipKeepAlive, {}, &status);
      ++keepAlives_;
    } catch (const LinkError&) {
      lastTraffic_ = Clock::now();  // try again a period later, unless the socket is gone
    }
  }
}

// A second call finds fd_ below 0 and the thread no longer joinable, so it only notifies.
void HartIpClient::Close() {
  {
    std::lock_guard lock(mutex_);
    // stopping_ is set under the lock, so the keep-alive loop sees it as soon as it is woken.
    stopping_ = true;
    if (fd_ >= 0) {
      try {
        std::uint8_t status = 0;
        Transact(kHipSessionClose, {}, &status);
      } catch (const LinkError&) {
        // the server is gone already: closing our end is all that is left
      }
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
    }
  }
  wake_.notify_all();
  // Close can run on the keep-alive thread itself, and a thread joining itself throws
  // std::system_error.
  if (keepAlive_.joinable() && keepAlive_.get_id() != std::this_thread::get_id()) {
    keepAlive_.join();
  }
}

}  // namespace hartlink
