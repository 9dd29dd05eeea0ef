// HART-IP over TCP: a client that carries the host's frames as token-passing PDUs of one
// session, and a server that puts a field device (the simulated transmitter) behind a TCP port.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hart/field_device.h"
#include "link/frame_link.h"

namespace hartlink {

using Millis = std::chrono::milliseconds;

inline constexpr std::uint16_t kHartIpPort = 5094;
inline constexpr std::size_t kHartIpHeaderSize = 8;
// A message carries at most one HART frame.
inline constexpr std::size_t kHartIpMaxMessage = kHartIpHeaderSize + 264;

enum HartIpMessageType : std::uint8_t { kHipRequest = 0, kHipResponse = 1, kHipNak = 15 };
enum HartIpMessageId : std::uint8_t {
  kHipSessionInitiate = 0,
  kHipSessionClose = 1,
  kHipKeepAlive = 2,
  kHipPdu = 3,
};
enum HartIpStatus : std::uint8_t {
  kHipOk = 0,
  kHipInvalidSelection = 2,
  kHipTooFewBytes = 5,
  kHipVersionNotSupported = 14,
  kHipAllSessionsInUse = 15,
};

struct HartIpHeader {
  std::uint8_t version = 1;
  std::uint8_t type = kHipRequest;
  std::uint8_t id = kHipPdu;
  std::uint8_t status = kHipOk;
  std::uint16_t sequence = 0;
  std::uint16_t length = kHartIpHeaderSize;  // with the header
};

std::vector<std::uint8_t> EncodeHartIp(const HartIpHeader& header,
                                       const std::vector<std::uint8_t>& body);
HartIpHeader DecodeHartIpHeader(const std::uint8_t* bytes);

// ------------------------------------------------------------------ client

struct HartIpClientOptions {
  Millis connectTimeout{2000};
  Millis replyTimeout{2000};
  // Asked of the server at session initiate; the client sends keep-alives after a third of it
  // without traffic.
  Millis inactivityTimer{60000};
  bool primaryMaster = true;
};

class HartIpClient : public FrameLink {
 public:
  // Connects and initiates the session; raises LinkError with the reason when that fails
  // (no connection, timeout, "all sessions in use", ...).
  HartIpClient(const std::string& host, std::uint16_t port, HartIpClientOptions options = {});
  ~HartIpClient() override;
  HartIpClient(const HartIpClient&) = delete;
  HartIpClient& operator=(const HartIpClient&) = delete;

  std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& request) override;
  void KeepAlive();
  // Closes the session cleanly (session close message, then the connection). Idempotent.
  void Close();
  bool Open() const;
  // The inactivity timer the server granted.
  Millis GrantedTimer() const { return granted_; }
  std::uint64_t KeepAlivesSent() const { return keepAlives_; }

 private:
  // One request and its response, under the lock. Raises LinkError.
  std::vector<std::uint8_t> Transact(std::uint8_t id, const std::vector<std::uint8_t>& body,
                                     std::uint8_t* status);
  void Fail(const std::string& why);  // closes the socket and raises LinkError
  void KeepAliveLoop();

  std::string where_;
  HartIpClientOptions options_;
  int fd_ = -1;
  std::uint16_t sequence_ = 0;
  Millis granted_{0};
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point lastTraffic_;
  std::atomic<std::uint64_t> keepAlives_{0};
  std::thread keepAlive_;
};

// ------------------------------------------------------------------ server

struct HartIpServerOptions {
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 0;  // 0: any free port (see Port())
  std::size_t maxSessions = 4;
  // A connection must initiate its session within this time.
  Millis initiateTimeout{5000};
  // Bounds of the inactivity timer a client may ask for.
  Millis minInactivityTimer{100};
  Millis maxInactivityTimer{600000};
  // Time allowed for the rest of a message once its first byte has arrived.
  Millis messageTimeout{2000};
};

class HartIpServer {
 public:
  // Binds and listens; raises LinkError when that fails.
  HartIpServer(std::shared_ptr<hart::FieldDevice> device, HartIpServerOptions options = {});
  ~HartIpServer();
  HartIpServer(const HartIpServer&) = delete;
  HartIpServer& operator=(const HartIpServer&) = delete;

  std::uint16_t Port() const { return port_; }
  // Closes the listening socket and every session, and waits for them. Idempotent.
  void Stop();

  std::size_t ActiveSessions() const;
  std::uint64_t SessionsClosedIdle() const { return closedIdle_; }
  std::uint64_t SessionsRefused() const { return refused_; }

 private:
  struct Session {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void AcceptLoop();
  void Serve(Session& session);
  void Refuse(int fd);
  void Reap(bool all);

  std::shared_ptr<hart::FieldDevice> device_;
  HartIpServerOptions options_;
  int listen_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::list<Session> sessions_;
  std::atomic<std::uint64_t> closedIdle_{0};
  std::atomic<std::uint64_t> refused_{0};
  std::thread acceptor_;
};

}  // namespace hartlink
