// The transmitters the page offers, each opened once and kept: an engine holding what was read
// from it (as an upload reads it), the link to it, and one lock, so that a live read, an edit, a
// method and a transfer never talk to the same transmitter at the same time. The transmitters
// of one line (one device address, several polling addresses) share its link, one exchange at
// a time.
#pragma once

#include <atomic>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/transfer.h"
#include "link/frame_link.h"

namespace hartdd {
class Connection;
}

namespace web {

using Json = nlohmann::ordered_json;

// One transmitter offered: the line it is on (a device address) and its polling address there.
struct Offered {
  std::string address;
  int pollingAddress = 0;
  std::optional<std::string> tag;  // as a scan found it

  // How requests name it ("device"): the address alone at polling address 0 (as a transmitter
  // named with --device only was always named), "ADDR#N" at polling address N.
  std::string Name() const;
  // How the page shows it: "TT-101 at hart-ip://127.0.0.1:5094, polling address 3".
  std::string Shown() const;
};

class Transmitters {
 public:
  // Each address offered at polling address 0.
  Transmitters(std::shared_ptr<engine::Component> component, std::vector<std::string> addresses,
               const std::atomic<bool>& stopping);
  ~Transmitters();

  // Scans every line at polling addresses `first` to `last` (command 0, then command 13 for
  // the tag) and offers each transmitter found in place of the lines themselves; progress and
  // what was found go to `report`. A line that cannot be opened or fails during its scan is
  // reported and offers what was found before. Once `stop()` answers true the scan ends
  // where it is. Called before the server answers requests.
  void Scan(int first, int last, std::ostream& report, const std::function<bool()>& stop);

  const std::vector<Offered>& offered() const { return offered_; }
  // The transmitter a request names (Offered::Name(); "ADDR#0" names ADDR too). Raises
  // Refusal (400) for one the server does not offer.
  const Offered& CheckOffered(const std::string& device) const;

  // One transmitter's session; all work on it holds `lock`.
  struct Session;
  // Locked for as long as the holder lives: waits up to `wait` (Refusal 409 after that).
  class Held {
   public:
    Held(Transmitters& owner, const std::string& device, std::chrono::milliseconds wait);
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Session& session() { return *session_; }
    const Offered& offered() const { return offered_; }
    // The line's link, opened on first use (simulated transmitters last as long as the
    // server); shared with the line's other transmitters, one exchange at a time.
    std::shared_ptr<hartlink::FrameLink> Frames();
    // How the engine reaches this transmitter on its line (its polling address).
    engine::HartLinkOptions LinkOptions() const;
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
    const Offered& offered_;
    Session* session_;
  };

  // GET /api/device/view: the online root menu with the values read.
  Json View(const std::string& device, const std::string& language);
  // GET /api/device/live: the variables read anew with few commands.
  Json Live(const std::string& device, const std::vector<std::string>& names,
            const std::string& language);
  // POST /api/device/set: edits written into the transmitter, as `hartdd set --device` does.
  Json Set(const std::string& device, const Json& values);

  std::shared_ptr<engine::Component> component() const { return component_; }
  bool Stopping() const { return stopping_; }

 private:
  // A device address and its link, opened once for all its transmitters.
  struct Line;
  Line& LineOf(const std::string& address);

  std::shared_ptr<engine::Component> component_;
  std::vector<Offered> offered_;
  const std::atomic<bool>& stopping_;
  std::mutex mutex_;  // guards sessions_ and lines_ (the maps, not what they hold)
  std::map<std::string, std::unique_ptr<Session>> sessions_;  // by Offered::Name()
  std::map<std::string, std::unique_ptr<Line>> lines_;        // by address
};

}  // namespace web
