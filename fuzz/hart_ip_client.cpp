// The HART-IP client's message parser: a server on loopback answers the client's session with
// the input's bytes and then closes. Initiating the session, exchanging frames, keeping the
// session alive and closing it end with an answer or a LinkError, never a crash or a hang.
#include <chrono>
#include <thread>

#include "fuzz/wire_support.h"
#include "link/hart_ip.h"

namespace {

struct Listener {
  std::uint16_t port = 0;
  int fd = fuzz::ListenLoopback(&port);
  ~Listener() { ::close(fd); }
};

// Accepts one connection, sends `answer` and closes its sending side, then reads whatever the
// client sends until it closes (or a bound passes).
void ServeOnce(int listenFd, const std::vector<std::uint8_t>& answer) {
  if (!fuzz::WaitFd(listenFd, POLLIN, fuzz::Clock::now() + std::chrono::seconds(5))) return;
  const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  fuzz::SendAll(fd, answer);
  ::shutdown(fd, SHUT_WR);
  fuzz::ReadUntilClosed(fd, fuzz::Clock::now() + std::chrono::seconds(5));
  ::close(fd);
}

}  // namespace

KTR_FUZZ_TARGET(hart_ip_client) {
  static Listener listener;
  fuzz::Reader r(data, size);
  const std::uint8_t script = r.Byte();  // what the client does once the session stands
  const std::vector<std::uint8_t> answer = r.Rest();
  std::thread server([&] { ServeOnce(listener.fd, answer); });

  hartlink::HartIpClientOptions o;
  o.connectTimeout = std::chrono::milliseconds(1000);
  o.replyTimeout = std::chrono::milliseconds(1000);
  o.inactivityTimer = std::chrono::milliseconds(30000);
  try {
    hartlink::HartIpClient client("127.0.0.1", listener.port, o);
    if (client.GrantedTimer().count() <= 0) fuzz::Fail("granted a timer of no time");
    for (int step = 0; step < 3; ++step) {
      if ((script >> (2 * step) & 3) == 3) {
        client.KeepAlive();
        continue;
      }
      const hart::Bytes frame = {0x02, 0x80, 0x00, 0x00, 0x82};  // command 0, short address
      const hart::Bytes reply = client.Exchange(frame);
      if (reply.empty() || reply.size() > hartlink::kHartIpMaxMessage) {
        fuzz::Fail("an exchange returned a reply of " + std::to_string(reply.size()) + " bytes");
      }
    }
    client.Close();
    if (client.Open()) fuzz::Fail("the session is open after Close");
  } catch (const hartlink::LinkError&) {
  }
  server.join();
  return 0;
}
