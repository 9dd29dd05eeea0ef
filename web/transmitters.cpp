#include "web/transmitters.h"

#include <algorithm>

#include "cli/describe.h"
#include "cli/device_address.h"
#include "engine/dataset.h"
#include "engine/edit_check.h"
#include "hart/quoted.h"
#include "web/api.h"
#include "web/view.h"

namespace web {

namespace {

constexpr const char* kOnlineMode = "__QZV__OnlineMode";
constexpr const char* kStatus = "device_status";

}  // namespace

struct Transmitters::Session {
  std::timed_mutex lock;
  std::shared_ptr<hartdd::Connection> connection;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Transfer> transfer;
  bool read = false;  // the engine holds what the transmitter held when last read
  std::set<std::string> unread;
};

Transmitters::Transmitters(std::shared_ptr<engine::Component> component,
                           std::vector<std::string> addresses, const std::atomic<bool>& stopping)
    : component_(std::move(component)), addresses_(std::move(addresses)), stopping_(stopping) {}

Transmitters::~Transmitters() = default;

void Transmitters::CheckOffered(const std::string& address) const {
  if (std::find(addresses_.begin(), addresses_.end(), address) == addresses_.end()) {
    throw Refusal(400, hart::Quoted(address) +
                           " is not a transmitter this server offers (hartdd serve --device)");
  }
}

Transmitters::Held::Held(Transmitters& owner, const std::string& address,
                         std::chrono::milliseconds wait)
    : owner_(owner), address_(address) {
  owner.CheckOffered(address);
  {
    std::lock_guard<std::mutex> guard(owner.mutex_);
    auto& s = owner.sessions_[address];
    if (!s) s = std::make_unique<Session>();
    session_ = s.get();
  }
  if (!session_->lock.try_lock_for(wait)) {
    throw Refusal(409, address + " is busy (a transfer, a method or a read is under way)");
  }
}

Transmitters::Held::~Held() { session_->lock.unlock(); }

std::shared_ptr<hartdd::Connection> Transmitters::Held::Connection() {
  if (!session_->connection) {
    try {
      session_->connection = std::make_shared<hartdd::Connection>(address_);
    } catch (const std::exception& x) {
      throw Refusal(502, x.what());
    }
  }
  return session_->connection;
}

engine::Engine& Transmitters::Held::Engine() {
  if (!session_->engine) {
    session_->engine = std::make_unique<engine::Engine>(owner_.component_);
    session_->engine->Register();
  }
  return *session_->engine;
}

engine::Transfer& Transmitters::Held::Online(const engine::ProgressFunction& progress) {
  auto& e = Engine();
  if (!session_->transfer) {
    session_->transfer =
        std::make_unique<engine::Transfer>(e, Connection()->frames(), engine::HartLinkOptions{});
    session_->transfer->SetStopRequest([&stopping = owner_.stopping_] { return stopping.load(); });
  }
  if (!session_->read) Reread(progress);
  return *session_->transfer;
}

void Transmitters::Held::Reread(const engine::ProgressFunction& progress) {
  auto& e = Engine();
  if (!session_->transfer) {
    Online(progress);  // reads it
    return;
  }
  session_->read = false;
  for (const auto& [name, value] : std::map<std::string, engine::Variant>(e.Values())) {
    e.ClearValue(name);
  }
  engine::ApplyDefaults(e);
  e.SetValue(kOnlineMode, host::Variant(std::int32_t{0}));
  const auto s = session_->transfer->Upload(progress);
  Keep();
  if (!s.ok) {
    Drop();
    throw Refusal(
        502, "reading " + address_ + " stopped: " + (s.abortCode != 0 ? s.abortMessage : s.error));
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
  // A simulated transmitter is the same object all along; a link to a real one is opened anew.
  if (address_.rfind("sim", 0) != 0) session_->connection.reset();
}

void Transmitters::Held::Forget() {
  session_->transfer.reset();
  session_->read = false;
}

void Transmitters::Held::Keep() {
  if (session_->connection) session_->connection->Keep();
}

Json Transmitters::View(const std::string& address, const std::string& language) {
  Held held(*this, address, std::chrono::seconds(30));
  held.Online();
  Json view = ViewJson(held.Engine(), "root_menu_ONLINE", language, "write_protect");
  view["device"] = address;
  return view;
}

Json Transmitters::Live(const std::string& address, const std::vector<std::string>& names,
                        const std::string& language) {
  // A live read does not wait behind a method or a transfer: the page asks again later.
  Held held(*this, address, std::chrono::milliseconds(200));
  auto& transfer = held.Online();
  auto& e = held.Engine();
  for (const auto& n : names) {
    if (!engine::IsVariable(e, n)) {
      throw Refusal(
          422, hart::ShownName(n) + ": no variable of this device is named " + hart::ShownName(n));
    }
  }
  const auto read = transfer.ReadVariables(names);
  held.Keep();
  if (!read.error.empty()) {
    held.Drop();
    throw Refusal(502, "reading " + address + ": " + read.error);
  }
  Json values = Json::object();
  for (const auto& n : names) values[n] = ValueJson(e, n, language);
  return {{"values", std::move(values)},
          {"status", ValueJson(e, kStatus, language)},
          {"commands", read.commands},
          {"unread", read.unread}};
}

Json Transmitters::Set(const std::string& address, const Json& values) {
  Held held(*this, address, std::chrono::seconds(30));
  auto& transfer = held.Online();
  auto& e = held.Engine();
  const auto before = e.Values();
  std::vector<std::string> messages;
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
    if (!error.empty()) {
      held.Keep();
      held.Drop();
      throw Refusal(502, variable + " was written; reading it back failed: " + error);
    }
  }
  held.Keep();
  return hartdd::ChangesJson(engine::Changes(e, before, e.Values()), messages);
}

}  // namespace web
