// The UDP side of the HART-IP server: one socket on the server's port, a session for each client
// address, all served on one thread under the same rules and session limit as over TCP.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "link/hart_ip.h"
#include "link/hart_ip_datagram.h"

namespace hartlink {

namespace {

using datagram::Io;
using datagram::Peer;
using stream::Bytes;
using stream::Clock;

std::string Key(const Peer& p) {
  return std::string(reinterpret_cast<const char*>(&p.address), p.length);
}

}  // namespace

void HartIpServer::UdpLoop() {
  // Each client address's session, by the bytes of the address.
  std::map<std::string, std::unique_ptr<HartIpSession>> peers;
  const HartIpSessionTimers timers{options_.initiateTimeout, options_.minInactivityTimer,
                                   options_.maxInactivityTimer};
  while (!stopping_) {
    // Wake for the next datagram, the next deadline of a peer, or Stop.
    auto wake = Clock::now() + Millis(200);
    for (const auto& [key, p] : peers) wake = std::min(wake, p->NextDeadline());
    const auto wait = std::chrono::ceil<Millis>(wake - Clock::now()).count();
    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {udp_, POLLIN, 0}};
    ::poll(fds, 2, static_cast<int>(std::max<long long>(wait, 0)));
    if (stopping_) break;
    const auto now = Clock::now();
    for (auto it = peers.begin(); it != peers.end();) {
      if (now < it->second->NextDeadline()) {
        ++it;
        continue;
      }
      if (it->second->Standing()) ++closedIdle_;
      it = peers.erase(it);
    }
    HartIpHeader h;
    Bytes body;
    Peer from;
    bool tooShort = false;
    const Io io = datagram::TakeDatagram(udp_, h, body, &from, &tooShort);
    if (io != Io::Ok && io != Io::Malformed) continue;
    auto it = peers.find(Key(from));
    if (it == peers.end()) {
      const auto waiting = static_cast<std::size_t>(std::count_if(
          peers.begin(), peers.end(), [](const auto& p) { return !p.second->Standing(); }));
      if (waiting >= options_.maxWaitingConnections) continue;  // none of our time for this one
      it = peers.emplace(Key(from), std::make_unique<HartIpSession>(*device_, slots_, timers, now))
               .first;
    }
    const auto step = io == Io::Malformed ? HartIpSession::Malformed(h, tooShort)
                                          : it->second->Handle(h, body, now);
    if (step.answer) {
      ::sendto(udp_, step.answer->data(), step.answer->size(), MSG_DONTWAIT | MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&from.address), from.length);
    }
    if (step.end) peers.erase(it);  // a standing session gives back its slot here
  }
}

}  // namespace hartlink
