// HART-IP over UDP on loopback: a session of datagrams (initiate, PDUs, keep-alive, close), a
// session for each client address under the one limit the server keeps over TCP and UDP, idle
// sessions closed, and the client's errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/ktr520.h"
#include "hart_ip_helpers.h"
#include "link/hart_ip.h"

namespace {

using namespace hiptest;
using hartlink::HartIpClient;
using hartlink::HartIpServer;
using hartlink::HartIpServerOptions;
using hartlink::HartIpTransport;
using hartlink::LinkError;

// These are the Quick options switched to UDP, asking for a 60 s timer by default.
hartlink::HartIpClientOptions OverUdp(std::chrono::milliseconds timer = 60000ms) {
  auto o = Quick(timer);
  o.transport = HartIpTransport::Udp;
  o.replyTimeout = 5000ms;  // a busy machine must not turn an answer into "no reply"
  return o;
}

class HartIpUdp : public ::testing::Test {
 protected:
  void Start(HartIpServerOptions options = {}) {
    device_ = std::make_shared<device::Ktr520>();
    server_ = std::make_unique<HartIpServer>(device_, options);
  }
  std::shared_ptr<device::Ktr520> device_;
  std::unique_ptr<HartIpServer> server_;
};

// Over UDP the initiate happens in the constructor, which counts one active session. Command 13
// replies carry the status bytes first, then the tag as 6 packed bytes, which unpack to "KTR520".
TEST_F(HartIpUdp, ClientSessionWithInitiateCommandsAndClose) {
  Start();
  HartIpClient client("127.0.0.1", server_->Port(), OverUdp());
  EXPECT_EQ(client.GrantedTimer(), 60000ms);
  EXPECT_EQ(server_->ActiveSessions(), 1u);
  auto id = hart::ParseFrame(client.Exchange(CommandZero()));
  ASSERT_TRUE(id);
  EXPECT_EQ(id->body.at(4), 202) << "device type in the command 0 reply";
  hart::Frame names;
  names.delimiter = 0x82;
  names.address = hart::LongAddress(17, 202, 1);
  names.command = 13;
  auto tag = hart::ParseFrame(client.Exchange(hart::BuildFrame(names)));
  ASSERT_TRUE(tag);
  ASSERT_GE(tag->body.size(), 8u);
  EXPECT_EQ(hart::TrimBlanks(hart::UnpackAscii(tag->body.data() + 2, 6)), "KTR520");
  EXPECT_NO_THROW(client.KeepAlive());
  client.Close();
  EXPECT_FALSE(client.Open());
  EXPECT_TRUE(Eventually([&] { return server_->ActiveSessions() == 0; }));
  EXPECT_THROW(client.Exchange(CommandZero()), LinkError);
}

TEST_F(HartIpUdp, DatagramsOfASessionByteForByte) {
  Start();
  RawUdp s(server_->Port());
  ASSERT_TRUE(s.connected());
  s.Send(Initiate(7, 30000));
  Bytes r = s.Receive(5s);
  // The header is version 1, type 1, message id 0, status 0, sequence 7, length 13; the body
  // echoes byte 1 and grants timer 0x00007530 = 30000.
  EXPECT_EQ(r, (Bytes{1, 1, 0, 0, 0, 7, 0, 13, 1, 0, 0, 0x75, 0x30}));
  s.Send(Message(hartlink::kHipPdu, 8, CommandZero()));
  r = s.Receive(5s);
  ASSERT_GT(r.size(), 8u);
  EXPECT_EQ(Bytes(r.begin(), r.begin() + 8),
            (Bytes{1, 1, 3, 0, 0, 8, 0, static_cast<std::uint8_t>(r.size())}));
  EXPECT_TRUE(hart::ParseFrame(Bytes(r.begin() + 8, r.end())));
  s.Send(Message(hartlink::kHipKeepAlive, 9, {}));
  EXPECT_EQ(s.Receive(5s), (Bytes{1, 1, 2, 0, 0, 9, 0, 8}));
  s.Send(Message(hartlink::kHipSessionClose, 10, {}));
  EXPECT_EQ(s.Receive(5s), (Bytes{1, 1, 1, 0, 0, 10, 0, 8}));
  EXPECT_TRUE(Eventually([&] { return server_->ActiveSessions() == 0; }));
  // the session is gone: a PDU now is refused
  s.Send(Message(hartlink::kHipPdu, 11, CommandZero()));
  // The refusal is header-only, 8 bytes, and keeps message id 3 and sequence 11.
  EXPECT_EQ(s.Receive(5s), (Bytes{1, 15, 3, 16, 0, 11, 0, 8}));
}

// One limit of 2 covers both transports: the TCP client takes one session and UDP client a the
// other. UDP client b is then refused with an 8-byte answer that echoes its sequence 1, and it
// succeeds once a has closed.
TEST_F(HartIpUdp, EachClientAddressHasASessionUnderTheServersOneLimit) {
  HartIpServerOptions o;
  o.maxSessions = 2;
  o.minInactivityTimer = 10s;
  Start(o);
  auto tcp = Quick();
  tcp.replyTimeout = 5000ms;
  HartIpClient overTcp("127.0.0.1", server_->Port(), tcp);
  RawUdp a(server_->Port());
  RawUdp b(server_->Port());
  a.Send(Initiate(1, 30000));
  EXPECT_EQ(hartlink::DecodeHartIpHeader(a.Receive(5s).data()).status, hartlink::kHipOk);
  EXPECT_EQ(server_->ActiveSessions(), 2u);
  b.Send(Initiate(1, 30000));
  EXPECT_EQ(b.Receive(5s), (Bytes{1, 1, 0, hartlink::kHipAllSessionsInUse, 0, 1, 0, 8}));
  EXPECT_EQ(server_->SessionsRefused(), 1u);
  // a's session is its own: b's refusal did not end it
  a.Send(Message(hartlink::kHipPdu, 2, CommandZero()));
  EXPECT_EQ(hartlink::DecodeHartIpHeader(a.Receive(5s).data()).type, hartlink::kHipResponse);
  a.Send(Message(hartlink::kHipSessionClose, 3, {}));
  ASSERT_EQ(a.Receive(5s).size(), 8u);
  b.Send(Initiate(4, 30000));
  EXPECT_EQ(hartlink::DecodeHartIpHeader(b.Receive(5s).data()).status, hartlink::kHipOk);
}

TEST_F(HartIpUdp, IdleSessionsAreClosedByTheInactivityTimer) {
  Start();
  RawUdp s(server_->Port());
  s.Send(Initiate(1, 200));
  ASSERT_EQ(s.Receive(5s).size(), 13u);
  // The 200 ms timer ends the session, and afterwards a keep-alive gets the same header-only
  // refusal as a PDU sent outside a session.
  EXPECT_TRUE(Eventually([&] { return server_->SessionsClosedIdle() == 1; }, 5s));
  EXPECT_EQ(server_->ActiveSessions(), 0u);
  s.Send(Message(hartlink::kHipKeepAlive, 2, {}));
  EXPECT_EQ(s.Receive(5s), (Bytes{1, 15, 2, 16, 0, 2, 0, 8})) << "no session any more";
}

TEST_F(HartIpUdp, ClientKeepsAnIdleSessionAliveWithKeepAlives) {
  Start();
  HartIpClient client("127.0.0.1", server_->Port(), OverUdp(1000ms));
  // With a 1000 ms timer the client must send at least two keep-alives within 10 s, and the server
  // must close nothing as idle.
  EXPECT_TRUE(Eventually([&] { return client.KeepAlivesSent() >= 2; }, 10s));
  EXPECT_EQ(server_->SessionsClosedIdle(), 0u);
  EXPECT_NO_THROW(client.Exchange(CommandZero()));
}

TEST_F(HartIpUdp, NobodyListeningIsAClearError) {
  Start();
  const auto port = server_->Port();
  server_.reset();
  try {
    HartIpClient client("127.0.0.1", port, OverUdp());
    FAIL() << "a session with nobody";
  } catch (const LinkError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("HART-IP/UDP 127.0.0.1:" + std::to_string(port)), std::string::npos)
        << what;
  }
}

}  // namespace
