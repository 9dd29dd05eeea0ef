// HART-IP against hostile peers on the loopback interface: a server that floods the client with
// answers to nothing or cuts an answer off, and clients that hold connections open without a
// session, send refused messages, stop in the middle of a message or meet a full descriptor
// table on the server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "device/ktr520.h"
#include "hart_ip_helpers.h"
#include "link/hart_ip.h"

namespace {

using namespace hiptest;
using hartlink::HartIpClient;
using hartlink::HartIpHeader;
using hartlink::HartIpServer;
using hartlink::HartIpServerOptions;
using hartlink::LinkError;

// ------------------------------------------------------------------ a hostile server

// A loopback listener that serves one connection: it grants the session initiate, then answers
// the first token-passing request with `answer(request header)`, a function that sends what it
// likes on the socket until it returns. The peer always ends within `bound`.
class HostileServer {
 public:
  using Answer = std::function<void(int fd, const HartIpHeader& request, Clock::time_point end)>;

  explicit HostileServer(Answer answer, std::chrono::milliseconds bound = 5s) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 1) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      throw std::runtime_error("cannot listen on loopback");
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, answer, bound] { Run(answer, Clock::now() + bound); });
  }
  ~HostileServer() {
    thread_.join();
    ::close(listen_);
  }
  std::uint16_t Port() const { return port_; }

 private:
  static bool ReadMessage(int fd, HartIpHeader& h, Clock::time_point end) {
    Bytes got;
    while (Clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      std::uint8_t b;
      if (::recv(fd, &b, 1, 0) != 1) return false;
      got.push_back(b);
      if (got.size() >= 8) {
        h = hartlink::DecodeHartIpHeader(got.data());
        if (got.size() >= h.length) return true;
      }
    }
    return false;
  }

  void Run(const Answer& answer, Clock::time_point end) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 3000) <= 0) return;
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    HartIpHeader h;
    if (ReadMessage(fd, h, end) && h.id == hartlink::kHipSessionInitiate) {
      HartIpHeader r = h;
      r.type = hartlink::kHipResponse;
      const Bytes granted{1, 0, 0, 0xEA, 0x60};
      const Bytes m = hartlink::EncodeHartIp(r, granted);
      ::send(fd, m.data(), m.size(), MSG_NOSIGNAL);
      if (ReadMessage(fd, h, end) && h.id == hartlink::kHipPdu) answer(fd, h, end);
    }
    ::close(fd);
  }

  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// Sends `message` over and over, back to back, until the client goes away or `end`.
void Flood(int fd, const Bytes& message, Clock::time_point end) {
  while (Clock::now() < end) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) < 0) return;
  }
}

TEST(HartIpHostilePeer, ClientReplyDeadlineHoldsAgainstAFloodOfOtherAnswers) {
  struct Case {
    const char* what;
    std::function<HartIpHeader(HartIpHeader)> answer;
  };
  const Case cases[] = {
      {"answers with another sequence number",
       [](HartIpHeader h) {
         h.type = hartlink::kHipResponse;
         h.sequence = static_cast<std::uint16_t>(h.sequence + 1);
         return h;
       }},
      {"answers to another message id",
       [](HartIpHeader h) {
         h.type = hartlink::kHipResponse;
         h.id = hartlink::kHipKeepAlive;
         return h;
       }},
      {"publishes instead of answering",
       [](HartIpHeader h) {
         h.type = 2;
         return h;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HostileServer peer([&](int fd, const HartIpHeader& request, Clock::time_point end) {
      Flood(fd, hartlink::EncodeHartIp(c.answer(request), CommandZero()), end);
    });
    auto options = Quick();
    options.replyTimeout = 300ms;
    HartIpClient client("127.0.0.1", peer.Port(), options);
    const auto start = Clock::now();
    try {
      client.Exchange(CommandZero());
      ADD_FAILURE() << "a flood of other answers was taken as the reply";
    } catch (const LinkError& e) {
      EXPECT_NE(std::string(e.what()).find("no reply within 300 ms"), std::string::npos)
          << e.what();
    }
    // A correctness bound, not a benchmark: without the deadline the exchange lasts as long as
    // the flood (5 s).
    EXPECT_LT(Clock::now() - start, 1500ms);
    client.Close();
  }
}

TEST(HartIpHostilePeer, ClientClosesASessionWhoseAnswerIsCutOff) {
  // The peer sends the first half of an answer's header and then nothing: the stream can no
  // longer be read message by message, so the session ends with the timeout.
  HostileServer peer([](int fd, const HartIpHeader& request, Clock::time_point end) {
    HartIpHeader r = request;
    r.type = hartlink::kHipResponse;
    const Bytes m = hartlink::EncodeHartIp(r, CommandZero());
    ::send(fd, m.data(), 4, MSG_NOSIGNAL);
    RawSocket::DrainUntilClosed(fd, end);
  });
  auto options = Quick();
  options.replyTimeout = 300ms;
  HartIpClient client("127.0.0.1", peer.Port(), options);
  const auto start = Clock::now();
  try {
    client.Exchange(CommandZero());
    ADD_FAILURE() << "half a header was taken as the reply";
  } catch (const LinkError& e) {
    EXPECT_NE(std::string(e.what()).find("no reply within 300 ms"), std::string::npos) << e.what();
  }
  EXPECT_LT(Clock::now() - start, 1500ms);
  EXPECT_FALSE(client.Open()) << "a session whose stream is cut in a message stays open";
}

// ------------------------------------------------------------------ hostile clients

class HartIpHostileClient : public ::testing::Test {
 protected:
  void Start(HartIpServerOptions options) {
    server_ = std::make_unique<HartIpServer>(std::make_shared<device::Ktr520>(), options);
  }
  std::unique_ptr<HartIpServer> server_;
};

TEST_F(HartIpHostileClient, IdleConnectionsDoNotHoldUpOtherClients) {
  HartIpServerOptions o;
  o.maxSessions = 1;
  o.initiateTimeout = 5000ms;
  Start(o);
  auto held = std::make_unique<HartIpClient>("127.0.0.1", server_->Port(), Quick());
  // Connections that never say a word, each allowed the whole initiate timeout. Refused one
  // after the other for a second each, they would hold the next client for six.
  std::vector<std::unique_ptr<RawSocket>> idle;
  for (int i = 0; i < 6; ++i) idle.push_back(std::make_unique<RawSocket>(server_->Port()));

  auto options = Quick();
  options.replyTimeout = 2500ms;
  try {
    HartIpClient refused("127.0.0.1", server_->Port(), options);
    ADD_FAILURE() << "a session beyond the limit was granted";
  } catch (const LinkError& e) {
    EXPECT_NE(std::string(e.what()).find("all sessions in use"), std::string::npos) << e.what();
  }

  held.reset();
  ASSERT_TRUE(Eventually([&] { return server_->ActiveSessions() == 0; }));
  for (int i = 0; i < 6; ++i) idle.push_back(std::make_unique<RawSocket>(server_->Port()));
  HartIpClient next("127.0.0.1", server_->Port(), options);
  EXPECT_TRUE(hart::ParseFrame(next.Exchange(CommandZero())));
}

TEST_F(HartIpHostileClient, ConnectionsWithoutASessionAreBounded) {
  // Each waiting connection has a thread: beyond the bound a connection is closed at once,
  // while sessions are still granted to those that initiate.
  HartIpServerOptions o;
  o.maxWaitingConnections = 2;
  o.initiateTimeout = 5000ms;
  Start(o);
  RawSocket a(server_->Port()), b(server_->Port());
  ASSERT_TRUE(Eventually([&] {
    RawSocket probe(server_->Port());
    return probe.ClosedWithin(200ms);
  })) << "a third waiting connection was kept";
  a.Send(Initiate(1, 30000));
  ASSERT_EQ(a.Receive(1s).size(), 13u);
  RawSocket c(server_->Port());  // waits in the place the session left
  c.Send(Initiate(1, 30000));
  const Bytes r = c.Receive(1s);
  ASSERT_EQ(r.size(), 13u);
  EXPECT_EQ(hartlink::DecodeHartIpHeader(r.data()).status, hartlink::kHipOk);
  EXPECT_EQ(server_->ActiveSessions(), 2u);
}

TEST_F(HartIpHostileClient, ConnectionWithoutASessionEndsAtTheInitiateTimeout) {
  HartIpServerOptions o;
  o.initiateTimeout = 400ms;
  Start(o);
  struct Case {
    const char* what;
    Bytes message;
  };
  const Case cases[] = {
      {"initiate with too few bytes", Message(hartlink::kHipSessionInitiate, 1, {1, 0})},
      {"initiate for host type 7", Message(hartlink::kHipSessionInitiate, 1, {7, 0, 0, 3, 0})},
      {"unknown message id", Message(9, 1, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawSocket s(server_->Port());
    const auto start = Clock::now();
    bool closed = false;
    // One refused message every 100 ms, for at most 4 s.
    while (!closed && Clock::now() - start < 4s) {
      s.TrySend(c.message);
      s.Receive(100ms, &closed, 1 << 20);
    }
    EXPECT_TRUE(closed) << "refused messages kept a connection without a session open";
    EXPECT_LT(Clock::now() - start, 2000ms);
  }
}

TEST_F(HartIpHostileClient, MessageCutOffEndsTheConnectionAtTheMessageTimeout) {
  HartIpServerOptions o;
  o.initiateTimeout = 20000ms;
  o.messageTimeout = 300ms;
  Start(o);
  for (const bool initiated : {false, true}) {
    SCOPED_TRACE(initiated ? "in a session with a 60 s inactivity timer" : "before the initiate");
    RawSocket s(server_->Port());
    if (initiated) {
      s.Send(Initiate(1, 60000));
      ASSERT_EQ(s.Receive(1s).size(), 13u);
    }
    const Bytes m = Message(hartlink::kHipPdu, 2, CommandZero());
    s.Send(Bytes(m.begin(), m.begin() + 3));
    const auto start = Clock::now();
    EXPECT_TRUE(s.ClosedWithin(5s));
    EXPECT_LT(Clock::now() - start, 3000ms);
  }
}

// Lowers the process's descriptor limit and fills the table; undone at the end of the scope.
class FullDescriptorTable {
 public:
  FullDescriptorTable() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    int highest = 0;
    for (int fd = 0; fd < 4096; ++fd) {
      if (::fcntl(fd, F_GETFD) >= 0) highest = fd;
    }
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(highest + 16);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    for (;;) {
      const int fd = ::dup(0);
      if (fd < 0) break;
      filler_.push_back(fd);
    }
  }
  ~FullDescriptorTable() { Release(); }
  void Release() {
    for (int fd : filler_) ::close(fd);
    filler_.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  rlimit saved_{};
  std::vector<int> filler_;
};

TEST_F(HartIpHostileClient, AcceptFailuresBackOffAndTheServerRecovers) {
  Start({});
  RawSocket s;  // its descriptor is taken before the table fills
  {
    FullDescriptorTable full;
    s.Connect(server_->Port());  // waits in the listen queue
    std::this_thread::sleep_for(1s);
    const auto failures = server_->AcceptFailures();
    full.Release();
    EXPECT_GE(failures, 1u) << "the descriptor table was not full";
    EXPECT_LT(failures, 40u) << "the acceptor spins on a failing accept";
  }
  s.Send(Initiate(1, 30000));
  const Bytes r = s.Receive(3s);
  ASSERT_EQ(r.size(), 13u) << "the waiting connection is served once descriptors are free";
  EXPECT_EQ(hartlink::DecodeHartIpHeader(r.data()).status, hartlink::kHipOk);
}

}  // namespace
