// The transmitters the page offers, each opened once and kept: an engine holding what was read
// from it (as an upload reads it), the link to it, and one lock, so that a live read, an edit, a
// method and a transfer never talk to the same transmitter at the same time.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/transfer.h"

namespace hartdd {
class Connection;
}

namespace web {

using Json = nlohmann::ordered_json;

class Transmitters {
 public:
  Transmitters(std::shared_ptr<engine::Component> component, std::vector<std::string> addresses,
               const std::atomic<bool>& stopping);
  ~Transmitters();

  const std::vector<std::string>& addresses() const { return addresses_; }
  // Raises Refusal (400) for an address the server does not offer.
  void CheckOffered(const std::string& address) const;

  // One transmitter's session; all work on it holds `lock`.
  struct Session;
  // Locked for as long as the holder lives: waits up to `wait` (Refusal 409 after that).
  class Held {
   public:
    Held(Transmitters& owner, const std::string& address, std::chrono::milliseconds wait);
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Session& session() { return *session_; }
    // The connection, opened on first use (simulated transmitters last as long as the server).
    std::shared_ptr<hartdd::Connection> Connection();
    // The transfer over it for the session's engine, after the transmitter has been read.
    engine::Transfer& Online(const engine::ProgressFunction& progress = {});
    engine::Engine& Engine();
    // Reads the whole transmitter again (as an upload), with progress.
    void Reread(const engine::ProgressFunction& progress);
    // The listed variables no command of the transmitter carried in the last read.
    const std::set<std::string>& Unread() const;
    // After a failed exchange: the link is opened anew next time.
    void Drop();
    // What a download wrote: the session reads the transmitter again next time.
    void Forget();
    // Keeps the simulated transmitter's state in its file, if it has one.
    void Keep();

   private:
    Transmitters& owner_;
    std::string address_;
    Session* session_;
  };

  // GET /api/device/view: the online root menu with the values read.
  Json View(const std::string& address, const std::string& language);
  // GET /api/device/live: the variables read anew with few commands.
  Json Live(const std::string& address, const std::vector<std::string>& names,
            const std::string& language);
  // POST /api/device/set: edits written into the transmitter, as `hartdd set --device` does.
  Json Set(const std::string& address, const Json& values);

  std::shared_ptr<engine::Component> component() const { return component_; }
  bool Stopping() const { return stopping_; }

 private:
  std::shared_ptr<engine::Component> component_;
  std::vector<std::string> addresses_;
  const std::atomic<bool>& stopping_;
  std::mutex mutex_;  // guards sessions_ (the map, not the sessions)
  std::map<std::string, std::unique_ptr<Session>> sessions_;
};

}  // namespace web
