#include "engine/transfer.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/dataset.h"
#include "engine/temporarily.h"
#include "engine/texts.h"

namespace engine {

namespace {

constexpr const char* kOnlineMode = "__QZV__OnlineMode";
constexpr const char* kAbortProcess = "__QZV__abort_process";
constexpr const char* kDownloadActive = "__QZVsingleStorage_DownloadActive";
constexpr const char* kDeviceWasLocked = "__QZVsingleStorage_DeviceWasLockedBeforeDownload";
constexpr const char* kDtmWasLocked = "__QZVsingleStorage_DTMWasLockedBeforeDownload";
constexpr const char* kBackupKeyCode = "backup_KeyCode_Edit";
constexpr const char* kWriteProtect = "write_protect";
constexpr const char* kUploadList = "upload_variables";
constexpr const char* kDownloadList = "download_variables";
constexpr std::int32_t kReadOperation = 0;
constexpr std::int32_t kWriteOperation = 1;
// Reply items every command carries; they say how the command went, not what it read.
const std::set<std::string> kStatusItems{"response_code", "device_status"};

Variant Int(std::int32_t v) { return Variant(v); }

// Counts the frame bytes that pass.
class CountingLink : public hartlink::FrameLink {
 public:
  explicit CountingLink(std::shared_ptr<hartlink::FrameLink> inner) : inner_(std::move(inner)) {}
  std::vector<std::uint8_t> Exchange(const std::vector<std::uint8_t>& request) override {
    sent += request.size();
    auto reply = inner_->Exchange(request);
    received += reply.size();
    return reply;
  }
  std::size_t sent = 0;
  std::size_t received = 0;

 private:
  std::shared_ptr<hartlink::FrameLink> inner_;
};

// The variables a described command reads (reply) or writes (request), the index excluded.
std::vector<std::string> Carried(const CommandObj& c, bool read, const std::string& index) {
  std::vector<std::string> out;
  if (!c.transactions) return out;
  for (const auto& t : c.transactions->items) {
    const auto& list = read ? t->reply : t->request;
    if (!list) continue;
    for (const auto& item : list->items) {
      const std::string name = item->RefName();
      if (item->kind != 1 || name.empty() || name == index || kStatusItems.count(name)) continue;
      out.push_back(name);
    }
  }
  return out;
}

// The request item that selects a parameter, if the command has one.
std::string IndexVariable(const CommandObj& c) {
  if (!c.transactions) return {};
  for (const auto& t : c.transactions->items) {
    if (!t->request) continue;
    for (const auto& item : t->request->items) {
      if (item->kind == 1 && item->indexFlag && !item->RefName().empty()) return item->RefName();
    }
  }
  return {};
}

// How long the closing steps (the closing hook, reading back) may take once a stop was
// requested: each command is bounded by the link's own reply timeout besides.
constexpr std::chrono::seconds kClosingTime{10};

// The engine's device: counts the commands and keeps the first failure. Once a stop is
// requested it sends nothing more, except during the closing steps while their time lasts.
class Watch : public DeviceLink {
 public:
  explicit Watch(std::shared_ptr<HartDeviceLink> link) : link_(std::move(link)) {}
  int Transact(const CommandObj& command, ValueAccess& values) override {
    if (Stopping() && !closing) return Refuse(kStoppedOnRequest);
    if (closing && std::chrono::steady_clock::now() > closingDeadline) {
      return Refuse("the closing steps ran out of time");
    }
    ++commands;
    const int status = link_->Transact(command, values);
    if (status == 0) {
      for (const auto& v : Carried(command, true, IndexVariable(command))) read.insert(v);
    }
    if (status != 0 && error.empty()) {
      error = link_->LastError().empty()
                  ? "command " + std::to_string(command.number.value_or(-1)) + " failed"
                  : link_->LastError();
    }
    return status;
  }
  bool Stopping() const { return stopRequested && stopRequested(); }
  std::size_t commands = 0;
  std::string error;
  std::set<std::string> read;  // variables the replies of successful commands carried
  std::function<bool()> stopRequested;
  bool closing = false;
  std::chrono::steady_clock::time_point closingDeadline;

 private:
  int Refuse(const std::string& why) {
    if (error.empty()) error = why;
    return HartDeviceLink::kCommunicationError;
  }
  std::shared_ptr<HartDeviceLink> link_;
};

// Steps that put things right after a stop: they send although a stop was requested, within
// kClosingTime.
class ClosingSteps {
 public:
  explicit ClosingSteps(Watch& watch) : watch_(watch), was_(watch.closing) {
    if (!was_) watch_.closingDeadline = std::chrono::steady_clock::now() + kClosingTime;
    watch_.closing = true;
  }
  ~ClosingSteps() { watch_.closing = was_; }
  ClosingSteps(const ClosingSteps&) = delete;
  ClosingSteps& operator=(const ClosingSteps&) = delete;

 private:
  Watch& watch_;
  bool was_;
};

// The data set itself, for commands the transfer sends outside a method run.
class DataSetValues : public ValueAccess {
 public:
  explicit DataSetValues(Engine& e) : e_(e) {}
  Variant Get(const std::string& name) override { return e_.GetValue(name); }
  void Set(const std::string& name, const Variant& value) override { e_.SetValue(name, value); }

 private:
  Engine& e_;
};

std::vector<std::string> MenuVariables(Engine& e, const std::string& menu) {
  std::vector<std::string> out;
  const auto m = e.DescribeMenu(menu);
  if (!m->items) return out;
  for (const auto& item : m->items->items) {
    if (item->ref && item->ref->Kind() == host::kVariableKind) out.push_back(item->ref->Name());
  }
  return out;
}

int IntValue(const Engine& e, const std::string& name) {
  const Variant v = e.GetValue(name);
  return v.IsNumeric() ? static_cast<int>(v.AsDouble()) : 0;
}

void Append(std::vector<std::string>& into, const std::vector<std::string>& from) {
  into.insert(into.end(), from.begin(), from.end());
}

}  // namespace

std::string AbortMessage(Engine& engine, int code) {
  const auto d = engine.DescribeVariable(kAbortProcess);
  const EnumItemObj* item = d->typeInfo ? d->typeInfo->FindEnum(code) : nullptr;
  return item ? Localize(item->description, "en") : "process code " + std::to_string(code);
}

struct Transfer::Impl {
  Engine& engine;
  std::shared_ptr<CountingLink> frames;
  std::shared_ptr<HartDeviceLink> link;
  std::shared_ptr<Watch> watch;
  bool planned = false;
  // The single command that reads or writes each variable (parameter commands preferred).
  std::map<std::string, Carrier> readers;
  std::map<std::string, Carrier> writers;
  // Every transaction of each direction with the variables it carries, for the transfers.
  struct Candidate {
    Carrier carrier;
    std::vector<std::string> carries;
  };
  std::vector<Candidate> reads;
  std::vector<Candidate> writes;

  Impl(Engine& e, std::shared_ptr<hartlink::FrameLink> f, HartLinkOptions options)
      : engine(e), frames(std::make_shared<CountingLink>(std::move(f))) {
    link = std::make_shared<HartDeviceLink>(engine, frames, options);
    watch = std::make_shared<Watch>(link);
    engine.SetDevice(watch);
  }

  // Which command carries which variable, from the command descriptions.
  void Plan() {
    if (planned) return;
    planned = true;
    auto& diagnostics = engine.Diagnostics();
    const std::size_t keep = diagnostics.size();
    QuietRecording quiet(engine.Recording());
    std::vector<std::pair<std::int32_t, std::string>> elements;
    for (const auto& item : engine.Items()) {
      if (item.kind != host::kArrayKind) continue;
      const auto a = engine.DescribeArray(item.name);
      if (!a->elements) continue;
      for (const auto& el : a->elements->items) {
        if (el->ref && el->ref->Kind() == host::kVariableKind) {
          elements.emplace_back(el->index, el->ref->Name());
        }
      }
    }
    std::vector<std::pair<std::string, Ptr<CommandObj>>> plain;
    for (const auto& name : engine.CommandList()) {
      const auto c = engine.DescribeCommand(name);
      const std::int32_t op = c->operation.value_or(-1);
      if (op != kReadOperation && op != kWriteOperation) continue;
      const bool read = op == kReadOperation;
      auto& map = read ? readers : writers;
      const std::string index = IndexVariable(*c);
      if (index.empty()) {
        plain.emplace_back(name, c);
        continue;
      }
      // A parameter command: at the index of each array element, does it carry that element?
      // A read brings the element's unit along; a write is counted for the element only.
      std::set<std::int32_t> seen;
      for (const auto& [i, variable] : elements) {
        if (map.count(variable)) continue;
        Temporarily selected(engine, index, Int(i));
        const auto carried = Carried(*engine.DescribeCommand(name), read, index);
        if (std::find(carried.begin(), carried.end(), variable) == carried.end()) continue;
        map[variable] = Carrier{name, index, i};
        if (seen.insert(i).second) {
          (read ? reads : writes)
              .push_back(
                  {Carrier{name, index, i}, read ? carried : std::vector<std::string>{variable}});
        }
      }
    }
    for (const auto& [name, c] : plain) {
      const bool read = c->operation.value_or(-1) == kReadOperation;
      auto& map = read ? readers : writers;
      const auto carried = Carried(*c, read, "");
      for (const auto& v : carried) map.emplace(v, Carrier{name, "", 0});
      if (!carried.empty()) (read ? reads : writes).push_back({Carrier{name, "", 0}, carried});
    }
    diagnostics.resize(keep);
  }

  // The transactions that carry every wanted variable any of them carries, few of them: each
  // step takes the transaction that carries the most wanted variables still open (on a tie,
  // the one that carries fewer variables besides). A command without an index writes only
  // when every variable it carries is wanted: it would otherwise write values the list
  // leaves out.
  std::map<std::string, const Candidate*> Cover(const std::vector<std::string>& wanted,
                                                bool writing) const {
    const std::set<std::string> all(wanted.begin(), wanted.end());
    std::set<std::string> open = all;
    std::map<std::string, const Candidate*> chosen;
    while (!open.empty()) {
      const Candidate* best = nullptr;
      std::size_t bestGain = 0, bestWaste = 0;
      for (const auto& c : writing ? writes : reads) {
        std::size_t gain = 0, waste = 0;
        for (const auto& v : c.carries) {
          gain += open.count(v);
          waste += all.count(v) ? 0 : 1;
        }
        if (writing && c.carrier.indexVariable.empty() && waste != 0) continue;
        if (gain > bestGain || (gain == bestGain && gain != 0 && waste < bestWaste)) {
          best = &c;
          bestGain = gain;
          bestWaste = waste;
        }
      }
      if (!best) break;
      for (const auto& v : best->carries) {
        if (open.erase(v)) chosen[v] = best;
      }
    }
    return chosen;
  }

  // Sends the command of a carrier against the data set; the device's status.
  // The parameter index is selected for this command only: the data set keeps its own.
  int Send(const Carrier& carrier) {
    DataSetValues values(engine);
    std::optional<Temporarily> selected;
    if (!carrier.indexVariable.empty()) {
      selected.emplace(engine, carrier.indexVariable, Int(carrier.index));
    }
    const auto command = engine.DescribeCommand(carrier.command);
    return watch->Transact(*command, values);
  }

  // Reads the variables from the device with their read commands (a command without an index
  // once). The names read go to `done`; false when a command failed (watch->error says why).
  bool ReadBack(const std::vector<std::string>& names, std::vector<std::string>* done = nullptr) {
    std::set<std::string> sentOnce;
    for (const auto& v : names) {
      auto reader = readers.find(v);
      if (reader == readers.end()) continue;
      const Carrier& c = reader->second;
      if (!c.indexVariable.empty() || sentOnce.insert(c.command).second) {
        if (Send(c) != 0) return false;
      }
      if (done) done->push_back(v);
    }
    return true;
  }

  // Runs a hook with the process code cleared first. False when the hook stopped the
  // transfer (a process code, or a failed command) — the summary then says why.
  bool Hook(const std::string& method, TransferSummary& s, RunRecord* record = nullptr) {
    engine.SetValue(kAbortProcess, Int(0));
    watch->error.clear();
    const RunRecord run = engine.RunMethod(method);
    if (record) *record = run;
    Append(s.messages, run.messages);
    if (!watch->error.empty()) {
      s.error = method + ": " + watch->error;
      return false;
    }
    const int code = IntValue(engine, kAbortProcess);
    if (code != 0) {
      s.abortCode = code;
      s.abortMessage = AbortMessage(engine, code);
      return false;
    }
    return true;
  }

  void Finish(TransferSummary& s, std::chrono::steady_clock::time_point start) {
    s.interrupted = !s.ok && watch->Stopping();
    s.commands = watch->commands;
    s.bytesSent = frames->sent;
    s.bytesReceived = frames->received;
    s.time = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
  }

  // Counters from zero for one transfer.
  void Reset() {
    watch->commands = 0;
    watch->error.clear();
    frames->sent = frames->received = 0;
  }
};

Transfer::Transfer(Engine& engine, std::shared_ptr<hartlink::FrameLink> frames,
                   HartLinkOptions options)
    : impl_(std::make_unique<Impl>(engine, std::move(frames), options)) {}

Transfer::~Transfer() { impl_->engine.SetDevice(nullptr); }

HartDeviceLink& Transfer::link() { return *impl_->link; }

std::optional<Carrier> Transfer::ReadCarrier(const std::string& variable) {
  impl_->Plan();
  auto it = impl_->readers.find(variable);
  if (it == impl_->readers.end()) return std::nullopt;
  return it->second;
}

std::optional<Carrier> Transfer::WriteCarrier(const std::string& variable) {
  impl_->Plan();
  auto it = impl_->writers.find(variable);
  if (it == impl_->writers.end()) return std::nullopt;
  return it->second;
}

namespace {

// The names a run saved.
std::set<std::string> SavedBy(const RunRecord& run) {
  std::set<std::string> out;
  for (const auto& [name, value] : run.saved) out.insert(name);
  return out;
}

}  // namespace

TransferSummary Transfer::Upload(const ProgressFunction& progress) {
  auto& e = impl_->engine;
  auto& watch = *impl_->watch;
  const auto start = std::chrono::steady_clock::now();
  impl_->Plan();
  impl_->Reset();
  Temporarily online(e, kOnlineMode, Int(1));
  TransferSummary s;
  // Variables fresh from the device: read by a reply and kept (a method's reads count once
  // it saved them).
  std::set<std::string> fresh;
  auto keep = [&](const RunRecord& run) {
    const auto saved = SavedBy(run);
    for (const auto& v : watch.read) {
      if (saved.count(v)) fresh.insert(v);
    }
  };
  watch.read.clear();
  RunRecord init;
  if (!impl_->Hook("__QZV__init_upload", s, &init)) {
    s.pending = MenuVariables(e, kUploadList);
    impl_->Finish(s, start);
    return s;
  }
  keep(init);
  const auto list = MenuVariables(e, kUploadList);
  std::vector<std::string> wanted;
  for (const auto& v : list) {
    if (!fresh.count(v)) wanted.push_back(v);
  }
  const auto cover = impl_->Cover(wanted, false);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& name = list[i];
    if (!fresh.count(name)) {
      auto c = cover.find(name);
      if (c == cover.end()) {
        s.notCarried.push_back(name);
        if (progress) progress({"upload", i + 1, list.size(), name});
        continue;
      }
      watch.read.clear();
      if (impl_->Send(c->second->carrier) != 0) {
        s.error = "reading " + name + ": " + watch.error;
        s.pending.assign(list.begin() + static_cast<std::ptrdiff_t>(i), list.end());
        impl_->Finish(s, start);
        return s;
      }
      fresh.insert(watch.read.begin(), watch.read.end());
    }
    ++s.variables;
    watch.read.clear();
    watch.error.clear();
    const RunRecord after = e.AfterRead(name);
    Append(s.messages, after.messages);
    keep(after);
    if (!watch.error.empty()) {
      s.error = "after reading " + name + ": " + watch.error;
      impl_->Finish(s, start);
      return s;
    }
    if (progress) progress({"upload", i + 1, list.size(), name});
  }
  s.ok = impl_->Hook("__QZV__post_upload", s);
  impl_->Finish(s, start);
  return s;
}

TransferSummary Transfer::Download(const ProgressFunction& progress) {
  auto& e = impl_->engine;
  const auto start = std::chrono::steady_clock::now();
  impl_->Plan();
  impl_->Reset();
  Temporarily online(e, kOnlineMode, Int(1));
  TransferSummary s;
  // After the device was unlocked for the download, or marked as receiving one, the closing
  // hook puts it back as it was, also when the download stops.
  auto restore = [&] {
    const bool unlocked = IntValue(e, kDeviceWasLocked) == 1 && IntValue(e, kDtmWasLocked) == 0;
    if (IntValue(e, kDownloadActive) != 1 && !unlocked) return;
    ClosingSteps steps(*impl_->watch);
    TransferSummary closing;
    impl_->Hook("__QZV__post_download", closing);
    Append(s.messages, closing.messages);
    s.restored = closing.error.empty();
    if (!s.restored) {
      s.error += (s.error.empty() ? "" : "; ") +
                 std::string("the transmitter could not be put back as it was: ") + closing.error;
    }
  };
  e.SetValue(kDownloadActive, Int(0));
  e.SetValue(kDeviceWasLocked, Int(0));
  e.SetValue(kDtmWasLocked, Int(0));
  RunRecord opening;
  bool goAhead = impl_->Hook("__QZV__init_download", s, &opening);
  if (goAhead && IntValue(e, kDownloadActive) != 1) {
    // The hook ended before it let the download go ahead (a step failed without a device
    // command, so no process code says why).
    s.error = "__QZV__init_download ended before it let the download go ahead";
    goAhead = false;
  }
  if (!goAhead) {
    // The opening hook saves what it learnt about the lock only at its end. When a step
    // stopped it after it had read the transmitter's key code to unlock it, the unlock may
    // have reached the transmitter: the closing hook gets what the opening one knew.
    if (opening.unsaved.count(kBackupKeyCode)) {
      for (const char* name : {kDeviceWasLocked, kDtmWasLocked, kBackupKeyCode}) {
        auto it = opening.unsaved.find(name);
        if (it != opening.unsaved.end()) e.SetValue(name, it->second);
      }
    }
    s.pending = MenuVariables(e, kDownloadList);
    restore();
    impl_->Finish(s, start);
    return s;
  }
  // The list as the first hook left the data set.
  const auto list = MenuVariables(e, kDownloadList);
  const auto cover = impl_->Cover(list, true);
  std::set<std::string> written;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& name = list[i];
    if (!written.count(name)) {
      auto c = cover.find(name);
      if (c == cover.end()) {
        s.notCarried.push_back(name);
        if (progress) progress({"download", i + 1, list.size(), name});
        continue;
      }
      if (impl_->Send(c->second->carrier) != 0) {
        s.error = "writing " + name + ": " + impl_->watch->error;
        s.pending.assign(list.begin() + static_cast<std::ptrdiff_t>(i), list.end());
        restore();
        impl_->Finish(s, start);
        return s;
      }
      written.insert(c->second->carries.begin(), c->second->carries.end());
    }
    ++s.variables;
    if (progress) progress({"download", i + 1, list.size(), name});
  }
  {
    // Asked to stop after the last variable: the closing hook still runs.
    std::optional<ClosingSteps> steps;
    if (impl_->watch->Stopping()) steps.emplace(*impl_->watch);
    s.ok = impl_->Hook("__QZV__post_download", s);
  }
  // A closing hook stopped by a failed step gets one more run to put the transmitter back.
  if (!s.ok && !s.error.empty()) restore();
  impl_->Finish(s, start);
  return s;
}

DownloadPlan Transfer::PlanDownload() {
  auto& e = impl_->engine;
  impl_->Plan();
  Temporarily online(e, kOnlineMode, Int(1));
  // The list as the opening hook leaves it once it released the transmitter's lock.
  Temporarily released(e, kWriteProtect, Int(0));
  const auto list = MenuVariables(e, kDownloadList);
  const auto cover = impl_->Cover(list, true);
  DownloadPlan plan;
  for (const auto& name : list) {
    auto c = cover.find(name);
    if (c == cover.end()) {
      plan.notCarried.push_back(name);
      continue;
    }
    const auto command = e.DescribeCommand(c->second->carrier.command);
    plan.writes.push_back({name, c->second->carrier, command->number.value_or(-1)});
  }
  return plan;
}

EditOutcome Transfer::Edit(const std::string& name, const nlohmann::ordered_json& value,
                           std::string* error) {
  auto& e = impl_->engine;
  impl_->Plan();
  const std::map<std::string, Variant> before = e.Values();
  EditOutcome out;
  {
    Temporarily online(e, kOnlineMode, Int(1));
    const Variant checked = CheckEdit(e, name, value);
    auto carrier = impl_->writers.find(name);
    if (carrier == impl_->writers.end()) {
      throw EditRejected(name + ": no command of the device writes it");
    }
    {
      Temporarily proposed(e, name, checked);
      impl_->watch->error.clear();
      if (impl_->Send(carrier->second) != 0) {
        throw EditRejected(name + ": the device refused it: " + impl_->watch->error);
      }
    }
    out.run = e.EditValue(name, checked);
    // Read back what the device now holds: the variable and the variables of its relations.
    std::vector<std::string> reread{name};
    for (const auto& relation : e.RelationList()) {
      const auto r = e.DescribeRelation(relation);
      if (!r->right || !r->left) continue;
      const auto trigger = r->right->Names();
      if (std::find(trigger.begin(), trigger.end(), name) == trigger.end()) continue;
      for (const auto& v : r->left->Names()) {
        if (std::find(reread.begin(), reread.end(), v) == reread.end()) reread.push_back(v);
      }
    }
    impl_->watch->error.clear();
    impl_->ReadBack(reread);
    if (error) *error = impl_->watch->error;
  }
  out.changed = Changes(e, before, e.Values());
  return out;
}

OnlineRun Transfer::RunOnline(const std::string& method) {
  auto& e = impl_->engine;
  impl_->Plan();
  const std::map<std::string, Variant> before = e.Values();
  Temporarily online(e, kOnlineMode, Int(1));
  impl_->watch->error.clear();
  OnlineRun out;
  out.run = e.RunMethod(method);
  out.error = impl_->watch->error;
  if (out.error.empty()) return out;
  // A step failed: what the method saved may not be what the device holds. Each saved
  // variable is read from the device; one no command reads gets its value from before the run.
  std::vector<std::string> saved;
  for (const auto& [name, value] : out.run.saved) {
    if (std::find(saved.begin(), saved.end(), name) == saved.end()) saved.push_back(name);
  }
  ClosingSteps closing(*impl_->watch);
  impl_->watch->error.clear();
  if (!impl_->ReadBack(saved, &out.reread)) out.rereadError = impl_->watch->error;
  for (const auto& name : saved) {
    if (impl_->readers.count(name)) continue;
    auto old = before.find(name);
    if (old == before.end()) {
      e.ClearValue(name);
    } else {
      e.SetValue(name, old->second);
    }
    out.restored.push_back(name);
  }
  return out;
}

void Transfer::SetStopRequest(std::function<bool()> requested) {
  impl_->watch->stopRequested = std::move(requested);
}

bool Transfer::StopRequested() const { return impl_->watch->Stopping(); }

TransferSummary LoadFactoryConfiguration(Engine& engine,
                                         std::shared_ptr<hartlink::FrameLink> factory) {
  ApplyDefaults(engine);
  TransferSummary s;
  {
    Transfer transfer(engine, std::move(factory));
    s = transfer.Upload();
  }
  engine.SetValue(kOnlineMode, Int(0));
  return s;
}

}  // namespace engine
