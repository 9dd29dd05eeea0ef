// Load on the HART-IP server over loopback: a full house of concurrent sessions each sending a
// run of commands, more clients than sessions, idle sessions, repeated rounds. Every request is
// answered correctly or the session is refused with "all sessions in use"; afterwards no
// session, thread or socket is left and the heap does not grow from round to round.
#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/ktr520.h"
#include "link/hart_ip.h"

namespace {

using namespace std::chrono_literals;
using hart::Bytes;
using hartlink::HartIpClient;
using hartlink::HartIpServer;
using hartlink::LinkError;

constexpr std::size_t kSessions = 16;     // the server's limit
constexpr std::size_t kExtraClients = 8;  // refused while the house is full
constexpr int kCommandsPerSession = 100;  // M
constexpr int kRounds = 3;

std::size_t CountEntries(const char* dir) {
  std::size_t n = 0;
  if (DIR* d = ::opendir(dir)) {
    while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
  }
  return n;
}
std::size_t OpenFds() { return CountEntries("/proc/self/fd"); }
std::size_t Threads() { return CountEntries("/proc/self/task"); }

template <class F>
bool Eventually(F condition, std::chrono::milliseconds wait = 3s) {
  const auto end = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

hartlink::HartIpClientOptions ClientOptions() {
  hartlink::HartIpClientOptions o;
  o.connectTimeout = 2000ms;
  o.replyTimeout = 2000ms;
  o.inactivityTimer = 30000ms;
  return o;
}

Bytes Request(std::uint8_t command) {
  hart::Frame f;
  f.delimiter = command == 0 ? hart::kStx : hart::kLongAddressBit | hart::kStx;
  f.address = command == 0 ? hart::ShortAddress(0) : hart::LongAddress(17, 202, 1);
  f.command = command;
  return hart::BuildFrame(f);
}

// What a correct answer to each command the sessions send holds.
std::string CheckAnswer(std::uint8_t command, const Bytes& reply, const std::string& tag) {
  const auto f = hart::ParseFrame(reply);
  if (!f) return "broken frame";
  if (f->command != command || f->FrameType() != hart::kAck) return "answers another request";
  if (f->body.size() < 2 || f->body[0] != 0) return "response code " + std::to_string(f->body[0]);
  const Bytes data(f->body.begin() + 2, f->body.end());
  switch (command) {
    case 0:
      if (data.size() != 12 || data[0] != 254 || data[1] != 17 || data[2] != 202)
        return "wrong identity";
      break;
    case 1:
      if (data.size() != 5) return "wrong primary variable";
      break;
    case 13:
      if (data.size() != 21 || hart::TrimBlanks(hart::UnpackAscii(data.data(), 6)) != tag)
        return "wrong tag";
      break;
  }
  return {};
}

class HartIpLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = std::make_shared<device::Ktr520>();
    device_->SetText("tag", "LOAD-01");
    hartlink::HartIpServerOptions o;
    o.maxSessions = kSessions;
    o.minInactivityTimer = 100ms;
    server_ = std::make_unique<HartIpServer>(device_, o);
  }

  // One round: kSessions clients hold a session each while kExtraClients more are refused,
  // then all held sessions send their commands at once.
  void Round() {
    std::vector<std::unique_ptr<HartIpClient>> held(kSessions);
    for (auto& c : held) {
      ASSERT_NO_THROW(
          c = std::make_unique<HartIpClient>("127.0.0.1", server_->Port(), ClientOptions()));
    }
    ASSERT_EQ(server_->ActiveSessions(), kSessions);

    std::atomic<int> refused{0}, wrongRefusals{0};
    {
      std::vector<std::jthread> extra;
      for (std::size_t i = 0; i < kExtraClients; ++i) {
        extra.emplace_back([&] {
          try {
            HartIpClient c("127.0.0.1", server_->Port(), ClientOptions());
          } catch (const LinkError& e) {
            const bool inUse =
                std::string(e.what()).find("all sessions in use") != std::string::npos;
            (inUse ? refused : wrongRefusals)++;
          }
        });
      }
    }
    EXPECT_EQ(refused, static_cast<int>(kExtraClients));
    EXPECT_EQ(wrongRefusals, 0);

    std::atomic<int> answered{0};
    std::vector<std::string> failures(kSessions);
    {
      std::latch start(static_cast<std::ptrdiff_t>(kSessions));
      std::vector<std::jthread> workers;
      for (std::size_t s = 0; s < kSessions; ++s) {
        workers.emplace_back([&, s] {
          start.arrive_and_wait();
          static constexpr std::uint8_t kCommands[] = {0, 1, 13};
          for (int i = 0; i < kCommandsPerSession && failures[s].empty(); ++i) {
            const std::uint8_t command = kCommands[i % 3];
            try {
              const std::string why =
                  CheckAnswer(command, held[s]->Exchange(Request(command)), "LOAD-01");
              if (why.empty()) {
                ++answered;
              } else {
                failures[s] = "command " + std::to_string(command) + ": " + why;
              }
            } catch (const LinkError& e) {
              failures[s] = e.what();
            }
          }
        });
      }
    }
    for (const auto& f : failures) EXPECT_EQ(f, "");
    EXPECT_EQ(answered, static_cast<int>(kSessions) * kCommandsPerSession);
    held.clear();  // closes every session
    EXPECT_TRUE(Eventually([&] { return server_->ActiveSessions() == 0; }));
  }

  std::shared_ptr<device::Ktr520> device_;
  std::unique_ptr<HartIpServer> server_;
};

TEST_F(HartIpLoad, FullHouseAnswersEveryRequestAndRefusesTheRest) {
  const std::size_t fds = OpenFds();
  const std::size_t threads = Threads();
  std::size_t heapAfterFirst = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Round();
    if (HasFatalFailure()) return;
    // Sessions' threads are joined and their sockets closed once they end.
    EXPECT_TRUE(Eventually([&] { return Threads() == threads && OpenFds() == fds; }))
        << Threads() << " threads (" << threads << " before), " << OpenFds() << " files (" << fds
        << " before)";
    const std::size_t heap = mallinfo2().uordblks;
    if (round == 0) heapAfterFirst = heap;
    // The allocator's view of memory in use: flat from round to round, within slack for
    // what the allocator keeps per thread. (A sanitizer's allocator reports nothing here.)
    if (heapAfterFirst != 0) {
      EXPECT_LT(heap, heapAfterFirst + 256 * 1024) << "round " << round;
    }
  }
  EXPECT_EQ(server_->SessionsRefused(), kRounds * kExtraClients);
}

TEST_F(HartIpLoad, IdleSessionsOfAFullHouseAreClosedByTheTimer) {
  // Sessions initiated by hand that then say nothing, with a 150 ms inactivity timer.
  std::vector<int> sockets;
  for (std::size_t i = 0; i < kSessions; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server_->Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    hartlink::HartIpHeader h;
    h.id = hartlink::kHipSessionInitiate;
    h.sequence = 1;
    Bytes body{1};
    hart::AppendUnsigned(body, 150, 4);
    const Bytes m = hartlink::EncodeHartIp(h, body);
    ASSERT_EQ(::send(fd, m.data(), m.size(), MSG_NOSIGNAL), static_cast<ssize_t>(m.size()));
    sockets.push_back(fd);
  }
  ASSERT_TRUE(Eventually([&] { return server_->ActiveSessions() == kSessions; }));
  EXPECT_THROW(HartIpClient("127.0.0.1", server_->Port(), ClientOptions()), LinkError);

  // Each idle connection is closed by the server: its read ends after the 13-byte answer.
  for (int fd : sockets) {
    std::uint8_t buf[64];
    std::size_t got = 0;
    bool closed = false;
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (!closed && std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0)
        closed = true;
      else
        got += static_cast<std::size_t>(n);
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(got, 13u);
    ::close(fd);
  }
  EXPECT_TRUE(Eventually([&] { return server_->SessionsClosedIdle() == kSessions; }));
  EXPECT_TRUE(Eventually([&] { return server_->ActiveSessions() == 0; }));
  HartIpClient fresh("127.0.0.1", server_->Port(), ClientOptions());
  EXPECT_EQ(CheckAnswer(0, fresh.Exchange(Request(0)), "LOAD-01"), "");
}

}  // namespace
