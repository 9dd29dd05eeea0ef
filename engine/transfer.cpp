#include "engine/transfer.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/dataset.h"
#include "engine/texts.h"
#include "engine/transfer_impl.h"

namespace engine {

std::string AbortMessage(Engine& engine, int code) {
  const auto d = engine.DescribeVariable(kAbortProcess);
  const EnumItemObj* item = d->typeInfo ? d->typeInfo->FindEnum(code) : nullptr;
  return item ? Localize(item->description, "en") : "process code " + std::to_string(code);
}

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
  // The progress counts what is read: a variable no command carries keeps its value.
  std::size_t total = 0;
  for (const auto& v : list) total += fresh.count(v) + cover.count(v) > 0 ? 1 : 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& name = list[i];
    if (!fresh.count(name)) {
      auto c = cover.find(name);
      if (c == cover.end()) {
        s.notCarried.push_back(name);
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
    if (progress) progress({"upload", s.variables, std::max(total, s.variables), name});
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
