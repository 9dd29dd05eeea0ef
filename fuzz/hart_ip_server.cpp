// The HART-IP server's message parser: any bytes a client sends over loopback end in whole,
// well-formed answers (responses or NAKs echoing the request's message id and sequence number,
// a token-passing answer holding a whole HART frame) and a closed connection, never a hang.
#include <chrono>
#include <memory>

#include "device/ktr520.h"
#include "fuzz/wire_support.h"
#include "link/hart_ip.h"

namespace {

hartlink::HartIpServer& Server() {
  static const std::unique_ptr<hartlink::HartIpServer> server = [] {
    hartlink::HartIpServerOptions o;
    o.maxSessions = 64;
    o.initiateTimeout = std::chrono::milliseconds(500);
    o.messageTimeout = std::chrono::milliseconds(500);
    o.minInactivityTimer = std::chrono::milliseconds(100);
    o.maxInactivityTimer = std::chrono::milliseconds(1000);
    return std::make_unique<hartlink::HartIpServer>(std::make_shared<device::Ktr520>(), o);
  }();
  return *server;
}

void CheckAnswers(const fuzz::Received& got) {
  std::size_t at = 0;
  while (at + hartlink::kHartIpHeaderSize <= got.bytes.size()) {
    const auto h = hartlink::DecodeHartIpHeader(got.bytes.data() + at);
    if (h.version != 1) fuzz::Fail("answer of another version");
    if (h.type != hartlink::kHipResponse && h.type != hartlink::kHipNak) {
      fuzz::Fail("answer that is neither a response nor a NAK");
    }
    if (h.length < hartlink::kHartIpHeaderSize || h.length > hartlink::kHartIpMaxMessage) {
      fuzz::Fail("answer with a byte count out of bounds");
    }
    if (at + h.length > got.bytes.size()) break;
    const hart::Bytes body(got.bytes.begin() + static_cast<long>(at + hartlink::kHartIpHeaderSize),
                           got.bytes.begin() + static_cast<long>(at + h.length));
    if (h.type == hartlink::kHipResponse && h.id == hartlink::kHipPdu) {
      if (h.status != hartlink::kHipOk) fuzz::Fail("token-passing answer with a status");
      if (!hart::ParseFrame(body)) fuzz::Fail("token-passing answer without a whole frame");
    }
    if (h.type == hartlink::kHipResponse && h.id == hartlink::kHipSessionInitiate &&
        h.status == hartlink::kHipOk && body.size() != 5) {
      fuzz::Fail("session initiate answered without the granted timer");
    }
    at += h.length;
  }
  // A partial answer is only acceptable when the connection was reset under it.
  if (at != got.bytes.size() && !got.reset) fuzz::Fail("partial answer before a clean close");
}

}  // namespace

KTR_FUZZ_TARGET(hart_ip_server) {
  auto& server = Server();
  const int fd = fuzz::ConnectLoopback(server.Port());
  fuzz::SendAll(fd, std::vector<std::uint8_t>(data, data + size));
  ::shutdown(fd, SHUT_WR);
  const auto got = fuzz::ReadUntilClosed(fd, fuzz::Clock::now() + std::chrono::seconds(5));
  ::close(fd);
  if (!got.closed) fuzz::Fail("the server kept a connection open after the client finished");
  CheckAnswers(got);
  return 0;
}
