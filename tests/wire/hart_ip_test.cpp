// HART-IP sessions on the loopback interface: initiate, PDUs with sequence numbers, keep-alive,
// close, full server, idle sessions, bounded messages, timeouts and dropped connections.
#include "link/hart_ip.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "device/ktr520.h"
#include "hart_ip_helpers.h"
#include "wire_helpers.h"

namespace {

using namespace std::chrono_literals;
using hartlink::HartIpClient;
using hartlink::HartIpClientOptions;
using hartlink::HartIpServer;
using hartlink::HartIpServerOptions;
using hartlink::LinkError;
using wiretest::Bytes;
using namespace hiptest;

// Start builds a new device and server each time it is called, so a test that calls it twice
// replaces the first server, which is destroyed when server_ is reassigned; device_ is kept so
// that a test can build a second server around the same device.
class HartIp : public ::testing::Test {
 protected:
  void Start(HartIpServerOptions options = {}) {
    device_ = std::make_shared<device::Ktr520>();
    server_ = std::make_unique<HartIpServer>(device_, options);
  }
  std::shared_ptr<device::Ktr520> device_;
  std::unique_ptr<HartIpServer> server_;
};

// Three exchanges run over one session, and each reply must be a frame with delimiter 0x06. After
// Close the client reports itself closed and refuses any further exchange.
TEST_F(HartIp, PduRoundTripThroughASession) {
  Start();
  HartIpClient client("127.0.0.1", server_->Port(), Quick());
  for (int i = 0; i < 3; ++i) {
    auto reply = hart::ParseFrame(client.Exchange(CommandZero()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->delimiter, 0x06);
    EXPECT_EQ(reply->body.at(4), 202) << "device type in the command 0 reply";
  }
  EXPECT_EQ(server_->ActiveSessions(), 1u);
  client.Close();
  EXPECT_FALSE(client.Open());
  // The server sees the close only when it reads the end of the stream, so the count is polled
  // rather than checked at once.
  EXPECT_TRUE(Eventually([&] { return server_->ActiveSessions() == 0; }));
  EXPECT_THROW(client.Exchange(CommandZero()), LinkError);
}

// A raw socket checks the wire format directly. Every answer must carry the sequence number of its
// request, and a session close is answered before the server drops the connection.
TEST_F(HartIp, ResponsesEchoSequenceNumbersAndTheGrantedTimer) {
  Start();
  RawSocket s(server_->Port());
  ASSERT_TRUE(s.connected());
  s.Send(Initiate(7, 30000));
  Bytes r = s.Receive(1s);
  // The 13 bytes are the 8-byte header plus a 5-byte initiate body; bytes 9 to 12 hold the granted
  // inactivity timer, here the requested 30000.
  ASSERT_EQ(r.size(), 13u);
  auto h = hartlink::DecodeHartIpHeader(r.data());
  EXPECT_EQ(h.type, hartlink::kHipResponse);
  EXPECT_EQ(h.status, hartlink::kHipOk);
  EXPECT_EQ(h.sequence, 7);
  EXPECT_EQ(hart::ReadUnsigned(&r[9], 4), 30000u);

  s.Send(Message(hartlink::kHipPdu, 8, CommandZero()));
  r = s.Receive(1s);
  ASSERT_GE(r.size(), 8u);
  h = hartlink::DecodeHartIpHeader(r.data());
  EXPECT_EQ(h.id, hartlink::kHipPdu);
  EXPECT_EQ(h.sequence, 8);
  // The header's length counts the whole message, header included, so the frame starts at byte 8.
  EXPECT_EQ(h.length, r.size());
  EXPECT_TRUE(hart::ParseFrame(Bytes(r.begin() + 8, r.end())));

  s.Send(Message(hartlink::kHipKeepAlive, 9, {}));
  r = s.Receive(1s);
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(hartlink::DecodeHartIpHeader(r.data()).sequence, 9);

  s.Send(Message(hartlink::kHipSessionClose, 10, {}));
  bool closed = false;
  r = s.Receive(1s, &closed, 9);
  EXPECT_EQ(r.size(), 8u);
  EXPECT_TRUE(closed) << "the server closes after answering the close";
}

// Each refused initiate uses its own connection, and the status in the answer's header names the
// reason: a version other than 1, a body shorter than 5 bytes, or host type 7.
TEST_F(HartIp, InitiateErrors) {
  Start();
  struct Case {
    const char* what;
    Bytes message;
    std::uint8_t status;
  };
  const Case cases[] = {
      {"version 2", Initiate(1, 1000, 2), hartlink::kHipVersionNotSupported},
      {"body too short", Message(hartlink::kHipSessionInitiate, 1, {1, 0}),
       hartlink::kHipTooFewBytes},
      {"host type 7", Message(hartlink::kHipSessionInitiate, 1, {7, 0, 0, 3, 0}),
       hartlink::kHipInvalidSelection},
  };
  for (const auto& c : cases) {
    RawSocket s(server_->Port());
    s.Send(c.message);
    const Bytes r = s.Receive(1s);
    ASSERT_GE(r.size(), 8u) << c.what;
    EXPECT_EQ(hartlink::DecodeHartIpHeader(r.data()).status, c.status) << c.what;
  }
}

// The second client must be refused with the server's "all sessions in use" status. Once the first
// session has ended, a third client gets a session again.
TEST_F(HartIp, ServerRefusesSessionsBeyondItsLimit) {
  HartIpServerOptions o;
  o.maxSessions = 1;
  Start(o);
  // Waits only cost time when something is wrong: a busy machine must not turn a refusal into
  // "no reply".
  auto patient = Quick();
  patient.replyTimeout = 5000ms;
  auto first = std::make_unique<HartIpClient>("127.0.0.1", server_->Port(), patient);
  try {
    HartIpClient second("127.0.0.1", server_->Port(), patient);
    FAIL() << "a second session was accepted";
  } catch (const LinkError& e) {
    EXPECT_NE(std::string(e.what()).find("all sessions in use"), std::string::npos) << e.what();
  }
  // Counted before the answer went out.
  EXPECT_EQ(server_->SessionsRefused(), 1u);
  first.reset();  // closes its session
  ASSERT_TRUE(Eventually([&] { return server_->ActiveSessions() == 0; }));
  HartIpClient third("127.0.0.1", server_->Port(), patient);
  EXPECT_NO_THROW(third.Exchange(CommandZero()));
}

// The session asks for a 200 ms timer. Receive returns as soon as the server closes, so the 2 s
// bound proves that the timer, and not the 3 s wait, ended the session.
TEST_F(HartIp, IdleSessionsAreClosedByTheInactivityTimer) {
  Start();
  RawSocket s(server_->Port());
  s.Send(Initiate(1, 200));
  ASSERT_EQ(s.Receive(1s).size(), 13u);
  bool closed = false;
  const auto start = std::chrono::steady_clock::now();
  s.Receive(3s, &closed);
  EXPECT_TRUE(closed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_TRUE(Eventually([&] { return server_->SessionsClosedIdle() == 1; }));

  // a connection that never initiates is dropped as well
  HartIpServerOptions o;
  o.initiateTimeout = 200ms;
  // A second Start replaces the first server; this one sends nothing at all to a connection that
  // never initiates, and drops it after 200 ms.
  Start(o);
  RawSocket silent(server_->Port());
  silent.Receive(3s, &closed);
  EXPECT_TRUE(closed);
}

// The client asks for a 300 ms timer. To keep the session open for 1 s it must send at least two
// keep-alives, and the server must count no idle close.
TEST_F(HartIp, ClientKeepsAnIdleSessionAliveWithKeepAlives) {
  Start();
  HartIpClient client("127.0.0.1", server_->Port(), Quick(300ms));
  EXPECT_EQ(client.GrantedTimer(), 300ms);
  std::this_thread::sleep_for(1s);
  EXPECT_GE(client.KeepAlivesSent(), 2u);
  EXPECT_EQ(server_->SessionsClosedIdle(), 0u);
  EXPECT_NO_THROW(client.Exchange(CommandZero()));
}

TEST_F(HartIp, MessagesAndFramesAreBounded) {
  Start();
  RawSocket s(server_->Port());
  s.Send(Initiate(1, 30000));
  ASSERT_EQ(s.Receive(1s).size(), 13u);
  // Header fields in order: version 1, type 0, message id PDU, status 0, sequence 0x0002, length
  // 0xEA60 = 60000.
  Bytes huge{1, 0, hartlink::kHipPdu, 0, 0, 2, 0xEA, 0x60};  // claims 60000 bytes
  s.Send(huge);
  EXPECT_TRUE(s.ClosedWithin(2s)) << "an oversized message ends the session";

  // A client on a new connection sends a 300-byte frame and gets a LinkError, yet its session
  // survives and still answers command 0.
  HartIpClient client("127.0.0.1", server_->Port(), Quick());
  EXPECT_THROW(client.Exchange(Bytes(300, 0x02)), LinkError);
  EXPECT_NO_THROW(client.Exchange(CommandZero())) << "the session is still usable";
}

// The frame is sent to long address 17/202/99, where no device answers, so the client gives up
// after its 500 ms reply timeout. The next exchange must return the command 0 reply and not some
// late answer to the earlier frame.
TEST_F(HartIp, UnansweredFrameTimesOutAndALateAnswerIsNotMistaken) {
  Start();
  HartIpClient client("127.0.0.1", server_->Port(), Quick());
  hart::Frame other;
  other.delimiter = 0x82;
  other.address = hart::LongAddress(17, 202, 99);  // nobody
  other.command = 0;
  const auto start = std::chrono::steady_clock::now();
  try {
    client.Exchange(hart::BuildFrame(other));
    FAIL() << "a frame for no device got an answer";
  } catch (const LinkError& e) {
    EXPECT_NE(std::string(e.what()).find("no reply within 500 ms"), std::string::npos) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  auto reply = hart::ParseFrame(client.Exchange(CommandZero()));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->command, 0);
}

// With the server gone, the port refuses connections. The second listener below never calls
// accept, but the kernel still completes the handshake, so the client connects and then fails
// while waiting for the initiate answer.
TEST_F(HartIp, ConnectionProblemsAreClearErrors) {
  Start();
  const auto port = server_->Port();
  server_.reset();  // nobody listens any more
  try {
    HartIpClient client("127.0.0.1", port, Quick());
    FAIL() << "connected to a closed port";
  } catch (const LinkError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot connect"), std::string::npos) << e.what();
  }

  // a peer that accepts but never answers the session initiate
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  EXPECT_THROW(HartIpClient("127.0.0.1", ntohs(a.sin_port), Quick()), LinkError);
  ::close(fd);
}

TEST_F(HartIp, ConnectTimesOutWhenNobodyAccepts) {
  // a listener whose queue is full: further connection attempts get no answer
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // A backlog of 0 fills after a few nonblocking connects. The 50 ms sleep lets their handshakes
  // settle before the client under test tries.
  ASSERT_EQ(::listen(fd, 0), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  std::vector<int> queued;
  for (int i = 0; i < 4; ++i) {
    queued.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ::connect(queued.back(), reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  std::this_thread::sleep_for(50ms);
  HartIpClientOptions o = Quick();
  o.connectTimeout = 300ms;
  const auto start = std::chrono::steady_clock::now();
  try {
    HartIpClient client("127.0.0.1", ntohs(a.sin_port), o);
    FAIL() << "connected to a full queue";
  } catch (const LinkError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("cannot connect: timed out after 300 ms"), std::string::npos) << what;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  for (int q : queued) ::close(q);
  ::close(fd);
}

// Stop ends the connection from the server's side. The first exchange after that fails and leaves
// the client closed, and every later exchange fails without reconnecting.
TEST_F(HartIp, DroppedConnectionEndsTheExchangeWithAnError) {
  Start();
  HartIpClient client("127.0.0.1", server_->Port(), Quick());
  ASSERT_NO_THROW(client.Exchange(CommandZero()));
  server_->Stop();
  EXPECT_THROW(client.Exchange(CommandZero()), LinkError);
  EXPECT_FALSE(client.Open());
  EXPECT_THROW(client.Exchange(CommandZero()), LinkError);
}

TEST_F(HartIp, ServerListensOnLoopbackByDefault) {
  Start();
  // the kernel's table of TCP sockets: local address and port of our listening socket
  std::ifstream table("/proc/net/tcp");
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, ":%04X", server_->Port());
  std::string line, local;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, address, remote, state;
    fields >> slot >> address >> remote >> state;
    if (state == "0A" && address.size() > 5 && address.substr(address.size() - 5) == wanted) {
      local = address.substr(0, address.size() - 5);
    }
  }
  EXPECT_EQ(local, "0100007F") << "127.0.0.1";
  // A bind address that cannot be parsed makes the server constructor throw.
  EXPECT_THROW(HartIpServer(device_, HartIpServerOptions{.bindAddress = "not an address"}),
               LinkError);
}

}  // namespace
