// The inside of Transfer, shared by its two files: bulk transfers (transfer.cpp) and single
// online work (online_work.cpp).
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/temporarily.h"
#include "engine/transfer.h"

namespace engine {

namespace transfer_detail {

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
inline const std::set<std::string> kStatusItems{"response_code", "device_status"};

inline Variant Int(std::int32_t v) { return Variant(v); }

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
inline std::vector<std::string> Carried(const CommandObj& c, bool read, const std::string& index) {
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
inline std::string IndexVariable(const CommandObj& c) {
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

inline std::vector<std::string> MenuVariables(Engine& e, const std::string& menu) {
  std::vector<std::string> out;
  const auto m = e.DescribeMenu(menu);
  if (!m->items) return out;
  for (const auto& item : m->items->items) {
    if (item->ref && item->ref->Kind() == host::kVariableKind) out.push_back(item->ref->Name());
  }
  return out;
}

inline int IntValue(const Engine& e, const std::string& name) {
  const Variant v = e.GetValue(name);
  return v.IsNumeric() ? static_cast<int>(v.AsDouble()) : 0;
}

inline void Append(std::vector<std::string>& into, const std::vector<std::string>& from) {
  into.insert(into.end(), from.begin(), from.end());
}

}  // namespace transfer_detail

using namespace transfer_detail;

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

}  // namespace engine
