/*
 * Keeps the transmitters the page offers and the state held for each. A Line for each device
 * address holds one opened connection, shared by OneAtATime among that line's polling addresses. A
 * Session for each offered name holds a timed lock, the engine, the transfer and whether the
 * transmitter has been read. Every operation goes through Held, which locks the session for its
 * lifetime, then opens the link, builds the engine and the transfer and reads the transmitter,
 * each only when first needed. A failed exchange calls Drop, so the next Held reopens the link and
 * reads again.
 */
#include "web/transmitters.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "cli/common.h"
#include "cli/describe.h"
#include "cli/device_address.h"
#include "cli/scan_line.h"
#include "engine/dataset.h"
#include "engine/edit_check.h"
#include "hart/quoted.h"
#include "hart/wire.h"
#include "web/api.h"
#include "web/view.h"

namespace web {

namespace {

// Set to 0 before each full read and to 1 once it succeeds (see Reread).
constexpr const char* kOnlineMode = "__QZV__OnlineMode";
// Read out into every live answer as its "status".
constexpr const char* kStatus = "device_status";

// A link shared by the transmitters of one line: one exchange at a time, as a master talks to
// the devices of a loop one after the other.
class OneAtATime : public hartlink::FrameLink {
 public:
  explicit OneAtATime(std::shared_ptr<hartlink::FrameLink> link) : link_(std::move(link)) {}
  std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& request) override {
    // The mutex is held across the whole request and reply, so two sessions on one line never
    // interleave their frames.
    std::lock_guard<std::mutex> guard(mutex_);
    return link_->Exchange(request);
  }

 private:
  std::shared_ptr<hartlink::FrameLink> link_;
  std::mutex mutex_;
};

// A simulated transmitter is the same object all along; a link to a real one is opened anew
// after it failed.
bool Simulated(const std::string& address) { return address.rfind("sim", 0) == 0; }

}  // namespace

// Address "sim" at polling address 3 gives "sim#3"; at polling address 0 it gives "sim".
std::string Offered::Name() const {
  return pollingAddress == 0 ? address : address + "#" + std::to_string(pollingAddress);
}

std::string Offered::Shown() const {
  // A tag that is set but empty adds no "TAG at", yet the polling address is still appended
  // because the tag is set; a transmitter at polling address 0 with no tag shows only its address.
  std::string shown = tag && !tag->empty() ? *tag + " at " + address : address;
  if (tag || pollingAddress != 0) shown += ", polling address " + std::to_string(pollingAddress);
  return shown;
}

// The connection to a line and its shared link, opened together.
struct Opened {
  std::shared_ptr<hartdd::Connection> connection;
  std::shared_ptr<hartlink::FrameLink> frames;
};

struct Transmitters::Line {
  std::mutex mutex;
  std::shared_ptr<Opened> opened;  // none until first used, and after a failure

  // Opened under the line's mutex, so the sessions of one line share one connection; the returned
  // shared_ptr keeps it alive for its holders even after Close drops the line's reference.
  std::shared_ptr<Opened> Open(const std::string& address) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!opened) {
      auto o = std::make_shared<Opened>();
      o->connection = std::make_shared<hartdd::Connection>(address);
      o->frames = std::make_shared<OneAtATime>(o->connection->frames());
      opened = std::move(o);
    }
    return opened;
  }
  // After a failed exchange on `failed`: the next user opens the line anew.
  void Close(const std::shared_ptr<Opened>& failed) {
    std::lock_guard<std::mutex> guard(mutex);
    // Compared with the current connection, so a failure reported late does not close one that
    // another session has already reopened.
    if (opened == failed) opened.reset();
  }
};

struct Transmitters::Session {
  // Timed, so a Held can give up with 409 instead of waiting without end.
  std::timed_mutex lock;
  std::shared_ptr<Opened> opened;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Transfer> transfer;
  bool read = false;  // the engine holds what the transmitter held when last read
  std::set<std::string> unread;
};

Transmitters::Transmitters(std::shared_ptr<engine::Component> component,
                           std::vector<std::string> addresses, const std::atomic<bool>& stopping)
    : component_(std::move(component)), stopping_(stopping) {
  for (auto& a : addresses) {
    // "ADDR#N": the transmitter at polling address N of the line ADDR.
    Offered o{std::move(a), 0, std::nullopt};
    const auto hash = o.address.rfind('#');
    const std::string n = hash == std::string::npos ? "" : o.address.substr(hash + 1);
    if (!n.empty() && n.size() <= 3 && n.find_first_not_of("0123456789") == std::string::npos) {
      o.pollingAddress = std::stoi(n);
      if (o.pollingAddress > hart::kAddressMask) {
        throw hartdd::UsageError("--device " + hart::Quoted(o.address) +
                                 ": a polling address is 0 to 63");
      }
      o.address.erase(hash);
    }
    // "sim" and "sim#0" both have the Name "sim", so the second is dropped and the first listing
    // keeps its place.
    if (std::none_of(offered_.begin(), offered_.end(),
                     [&](const Offered& x) { return x.Name() == o.Name(); })) {
      offered_.push_back(std::move(o));
    }
  }
}

Transmitters::~Transmitters() = default;

// Lines are created on first request and never erased, so the returned reference stays valid after
// mutex_ is released.
Transmitters::Line& Transmitters::LineOf(const std::string& address) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto& line = lines_[address];
  if (!line) line = std::make_unique<Line>();
  return *line;
}

void Transmitters::Scan(int first, int last, std::ostream& report,
                        const std::function<bool()>& stop) {
  // Each line once, in the order its first transmitter was offered.
  std::vector<std::string> lines;
  for (const auto& o : offered_) {
    if (std::find(lines.begin(), lines.end(), o.address) == lines.end()) {
      lines.push_back(o.address);
    }
  }
  // --quiet: only what went wrong.
  const bool quiet = hartdd::Global().quiet;
  // The in-place progress line (a carriage return and an erase-line escape) is drawn only when the
  // report goes to a stderr that is a terminal.
  const bool progress = !quiet && &report == &std::cerr && ::isatty(STDERR_FILENO) != 0;
  std::vector<Offered> found;
  for (const auto& address : lines) {
    if (stop()) break;
    if (!quiet) {
      report << "scanning " << address << " at polling addresses " << first << "-" << last
             << std::endl;
    }
    auto& line = LineOf(address);
    std::shared_ptr<Opened> opened;
    // The size of found before this line, so each line's count and its "no transmitter found"
    // depend only on that line's results.
    std::size_t before = found.size();
    try {
      opened = line.Open(address);
      // Probed one at a time so that what was found stays when the line fails part way.
      for (int polling = first; polling <= last && !stop(); ++polling) {
        if (progress) {
          report << "\rpolling address " << polling << " of " << first << "-" << last << ", "
                 << found.size() - before << " found" << std::flush;
        }
        // Gives nothing for a polling address that does not answer, else the transmitter's polling
        // address and tag.
        const auto f = hartdd::Probe(*opened->frames, polling);
        if (progress) report << "\r\033[K" << std::flush;
        if (!f) continue;
        found.push_back({address, f->address, f->tag});
        if (!quiet) report << "found " << found.back().Shown() << std::endl;
      }
    } catch (const std::exception& x) {
      if (progress) report << "\r\033[K";
      report << "scanning " << address << " stopped: " << x.what() << std::endl;
      // A simulated line stays open so that its transmitter stays the same object; a real one is
      // opened anew by its next user.
      if (opened && !Simulated(address)) line.Close(opened);
    }
    // Not reported once the scan was stopped, since the line may not have been fully probed.
    if (found.size() == before && !stop()) {
      report << "no transmitter found on " << address << std::endl;
    }
  }
  // Replaces the offered list even when nothing was found, in which case the server offers no
  // transmitter.
  offered_ = std::move(found);
}

const Offered& Transmitters::CheckOffered(const std::string& device) const {
  for (const auto& o : offered_) {
    const std::string name = o.Name();
    // At polling address 0 both "ADDR" and "ADDR#0" match; "ADDR#3" matches only the transmitter
    // at polling address 3.
    if (device == name || (o.pollingAddress == 0 && device == name + "#0")) return o;
  }
  throw Refusal(400, hart::Quoted(device) +
                         " is not a transmitter this server offers (hartdd serve --device, "
                         "--scan)");
}

Transmitters::Held::Held(Transmitters& owner, const std::string& device,
                         std::chrono::milliseconds wait)
    : owner_(owner), offered_(owner.CheckOffered(device)) {
  {
    // The session is found or created under mutex_, but its lock is taken after mutex_ is
    // released, so waiting for one busy transmitter does not hold up requests for the others.
    std::lock_guard<std::mutex> guard(owner.mutex_);
    auto& s = owner.sessions_[offered_.Name()];
    if (!s) s = std::make_unique<Session>();
    // Sessions are never erased, so the raw pointer stays valid for the Held's life.
    session_ = s.get();
  }
  if (!session_->lock.try_lock_for(wait)) {
    throw Refusal(409, offered_.Shown() + " is busy (a transfer, a method or a read is under way)");
  }
}

// A Held that was constructed always holds the lock, since the constructor throws otherwise.
Transmitters::Held::~Held() { session_->lock.unlock(); }

std::shared_ptr<hartlink::FrameLink> Transmitters::Held::Frames() {
  if (!session_->opened) {
    try {
      session_->opened = owner_.LineOf(offered_.address).Open(offered_.address);
    } catch (const std::exception& x) {
      // A line that cannot be opened becomes a 502 Refusal.
      throw Refusal(502, x.what());
    }
  }
  return session_->opened->frames;
}

engine::HartLinkOptions Transmitters::Held::LinkOptions() const {
  engine::HartLinkOptions options;
  options.pollingAddress = static_cast<std::uint8_t>(offered_.pollingAddress);
  return options;
}

engine::Engine& Transmitters::Held::Engine() {
  if (!session_->engine) {
    // Created once per session and registered at once; Drop and Forget keep it and reset only the
    // transfer and the read flag.
    session_->engine = std::make_unique<engine::Engine>(owner_.component_);
    session_->engine->Register();
  }
  return *session_->engine;
}

engine::Transfer& Transmitters::Held::Online(const engine::ProgressFunction& progress) {
  auto& e = Engine();
  if (!session_->transfer) {
    session_->transfer = std::make_unique<engine::Transfer>(e, Frames(), LinkOptions());
    // The transfer checks the server's stopping flag, so work under way can end early at shutdown.
    session_->transfer->SetStopRequest([&stopping = owner_.stopping_] { return stopping.load(); });
  }
  // Only the first Online after creation, Drop or Forget reads the whole transmitter; later calls
  // use the values already read.
  if (!session_->read) Reread(progress);
  return *session_->transfer;
}

void Transmitters::Held::Reread(const engine::ProgressFunction& progress) {
  auto& e = Engine();
  if (!session_->transfer) {
    // Online creates the transfer and, since read is false, calls Reread again, which now finds
    // the transfer and reads.
    Online(progress);  // reads it
    return;
  }
  // Cleared first, so a read that throws leaves the session marked unread and the next Online
  // reads again.
  session_->read = false;
  // Loops over a copy of the values, because ClearValue changes the engine's own map; afterwards
  // only defaults remain before the upload.
  for (const auto& [name, value] : std::map<std::string, engine::Variant>(e.Values())) {
    e.ClearValue(name);
  }
  engine::ApplyDefaults(e);
  e.SetValue(kOnlineMode, host::Variant(std::int32_t{0}));
  const auto s = session_->transfer->Upload(progress);
  // Called before the result is checked, so a simulated transmitter's state is kept even after a
  // failed read.
  Keep();
  if (!s.ok) {
    Drop();
    // A non-zero abort code picks the abort message over the plain error text.
    throw Refusal(502, "reading " + offered_.Shown() +
                           " stopped: " + (s.abortCode != 0 ? s.abortMessage : s.error));
  }
  session_->unread = std::set<std::string>(s.notCarried.begin(), s.notCarried.end());
  // The session shows the transmitter's online menus from now on.
  e.SetValue(kOnlineMode, host::Variant(std::int32_t{1}));
  session_->read = true;
}

const std::set<std::string>& Transmitters::Held::Unread() const { return session_->unread; }

void Transmitters::Held::Drop() {
  session_->transfer.reset();
  session_->read = false;
  // A simulated link stays open, so its transmitter stays the same object; a real one is closed on
  // its line and opened anew by the next user.
  if (session_->opened && !Simulated(offered_.address)) {
    owner_.LineOf(offered_.address).Close(session_->opened);
    session_->opened.reset();
  }
}

void Transmitters::Held::Forget() {
  // Unlike Drop, the link stays open; the next Online reads the transmitter again.
  session_->transfer.reset();
  session_->read = false;
}

void Transmitters::Held::Keep() {
  // Does nothing before the link has been opened.
  if (session_->opened) session_->opened->connection->Keep();
}

Json Transmitters::View(const std::string& device, const std::string& language) {
  // Waits up to 30 s for the lock, then reads the transmitter if this session has not read it yet.
  Held held(*this, device, std::chrono::seconds(30));
  held.Online();
  Json view = ViewJson(held.Engine(), "root_menu_ONLINE", language, "write_protect");
  view["device"] = held.offered().Name();
  return view;
}

Json Transmitters::Live(const std::string& device, const std::vector<std::string>& names,
                        const std::string& language) {
  // A live read does not wait behind a method or a transfer: the page asks again later.
  Held held(*this, device, std::chrono::milliseconds(200));
  auto& transfer = held.Online();
  auto& e = held.Engine();
  // Every name is checked before anything is read, so one unknown name makes the request read
  // nothing.
  for (const auto& n : names) {
    if (!engine::IsVariable(e, n)) {
      throw Refusal(
          422, hart::ShownName(n) + ": no variable of this device is named " + hart::ShownName(n));
    }
  }
  const auto read = transfer.ReadVariables(names);
  held.Keep();
  if (!read.error.empty()) {
    // The read failed part way, so the link is reopened and the whole transmitter read again next
    // time.
    held.Drop();
    throw Refusal(502, "reading " + held.offered().Shown() + ": " + read.error);
  }
  Json values = Json::object();
  for (const auto& n : names) values[n] = ValueJson(e, n, language);
  return {{"values", std::move(values)},
          {"status", ValueJson(e, kStatus, language)},
          {"commands", read.commands},
          {"unread", read.unread}};
}

Json Transmitters::Set(const std::string& device, const Json& values) {
  Held held(*this, device, std::chrono::seconds(30));
  auto& transfer = held.Online();
  auto& e = held.Engine();
  // A copy of all values before any edit, compared with the values afterwards to list what
  // changed.
  const auto before = e.Values();
  std::vector<std::string> messages;
  // Edits go in the order the request lists them; a refusal part way leaves the earlier edits
  // written.
  for (const auto& [variable, value] : values.items()) {
    if (!engine::IsVariable(e, variable)) {
      throw Refusal(422, hart::ShownName(variable) + ": no variable of this device is named " +
                             hart::ShownName(variable));
    }
    std::string error;
    try {
      const auto outcome = transfer.Edit(variable, value, &error);
      messages.insert(messages.end(), outcome.run.messages.begin(), outcome.run.messages.end());
    } catch (const engine::EditRejected& x) {
      // The values taken before the refused one stay in the transmitter and the session.
      held.Keep();
      throw Refusal(422, x.what());
    }
    // The value went in but reading it back failed, so the state is kept, the link dropped, and
    // the session reads the transmitter again next time.
    if (!error.empty()) {
      held.Keep();
      held.Drop();
      throw Refusal(502, variable + " was written; reading it back failed: " + error);
    }
  }
  held.Keep();
  // The changes compare every engine value with its state before the edits, not only the edited
  // ones, and come with the messages of all the edit runs.
  return hartdd::ChangesJson(engine::Changes(e, before, e.Values()), messages);
}

}  // namespace web
