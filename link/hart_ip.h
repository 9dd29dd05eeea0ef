// HART-IP over TCP or UDP: a client that carries the host's frames as token-passing PDUs of one
// session, and a server that puts a field device (the simulated transmitter) behind a port, TCP
// and UDP alike. The message format is in hart_ip_message.h, the server's session handling in
// hart_ip_session.h.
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
#include "link/hart_ip_message.h"
#include "link/hart_ip_session.h"
#include "link/hart_ip_stream.h"

namespace hartlink {

// ------------------------------------------------------------------ client

enum class HartIpTransport { Tcp, Udp };

struct HartIpClientOptions {
  // UDP: each message one datagram; a lost one is a request without an answer.
  HartIpTransport transport = HartIpTransport::Tcp;
  Millis connectTimeout{2000};
  // Each request's answer must have arrived in full within this time, whatever else the server
  // sends meanwhile.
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
  // One message from the server (stream or datagram) within `when`.
  stream::Io Receive(HartIpHeader& header, std::vector<std::uint8_t>& body,
                     const stream::MessageDeadlines& when);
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
  // Connections without a session at once (waiting for their initiate, or being answered "all
  // sessions in use"); a connection beyond them is closed at once.
  std::size_t maxWaitingConnections = 32;
  // A connection must initiate its session within this time, whatever it sends meanwhile.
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
  // Closes the listening sockets and every connection, and waits for them. Idempotent.
  void Stop();

  // Sessions standing now, over TCP and UDP (peers still waiting for their initiate are not
  // counted).
  std::size_t ActiveSessions() const { return slots_.InUse(); }
  std::uint64_t SessionsClosedIdle() const { return closedIdle_; }
  // Initiates answered "all sessions in use" (counted before the answer goes out).
  std::uint64_t SessionsRefused() const { return slots_.Refused(); }
  // Connections that could not be taken (no descriptor or memory left, ...); the acceptor
  // waits longer after each one in a row.
  std::uint64_t AcceptFailures() const { return acceptFailures_; }

 private:
  // One accepted connection and the thread that serves it, with or without a session.
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void AcceptLoop();
  // Accepts one waiting connection; false when accept failed for want of resources.
  bool AcceptOne();
  void Serve(Connection& connection);
  void Reap(bool all);
  // Serves every UDP peer (hart_ip_udp_server.cpp).
  void UdpLoop();

  std::shared_ptr<hart::FieldDevice> device_;
  HartIpServerOptions options_;
  int listen_ = -1;
  int udp_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  HartIpSessionSlots slots_;
  mutable std::mutex mutex_;
  std::list<Connection> connections_;
  std::atomic<std::uint64_t> closedIdle_{0};
  std::atomic<std::uint64_t> acceptFailures_{0};
  std::thread acceptor_;
  std::thread udpServer_;
};

}  // namespace hartlink
