// Single online work of a Transfer: an edit written and read back, a method run against the
// device, and the stop request both ask between commands.
#include "engine/dataset.h"
#include "engine/transfer_impl.h"

namespace engine {

namespace {

// The engine's values made `values` again: names it did not hold are cleared.
void RestoreValues(Engine& e, const std::map<std::string, Variant>& values) {
  for (const auto& [name, value] : std::map<std::string, Variant>(e.Values())) {
    if (!values.count(name)) e.ClearValue(name);
  }
  for (const auto& [name, value] : values) e.SetValue(name, value);
}

}  // namespace

EditOutcome Transfer::Edit(const std::string& name, const nlohmann::ordered_json& value,
                           std::string* error) {
  auto& e = impl_->engine;
  impl_->Plan();
  const std::map<std::string, Variant> before = e.Values();
  EditOutcome out;
  try {
    Temporarily online(e, kOnlineMode, Int(1));
    const Variant checked = CheckEdit(e, name, value);
    auto carrier = impl_->writers.find(name);
    if (carrier == impl_->writers.end()) {
      throw EditRejected(Sentence("%s: no command of the device writes it", {Literal(name)}));
    }
    {
      Temporarily proposed(e, name, checked);
      impl_->watch->error.clear();
      if (impl_->Send(carrier->second) != 0) {
        throw EditRejected(Sentence("%s: the device refused it: %s",
                                    {Literal(name), Literal(impl_->watch->error)}));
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
  } catch (const EditRejected&) {
    // What the refusing answer brought (its response code, the device status) is not kept: a
    // refused edit leaves the values as they were.
    RestoreValues(e, before);
    throw;
  }
  out.changed = Changes(e, before, e.Values());
  return out;
}

OnlineRun Transfer::RunOnline(const std::string& method,
                              const std::function<bool(const std::string&)>& answer) {
  auto& e = impl_->engine;
  impl_->Plan();
  const std::map<std::string, Variant> before = e.Values();
  Temporarily online(e, kOnlineMode, Int(1));
  impl_->watch->error.clear();
  OnlineRun out;
  bool cancelled = false;
  if (answer) {
    // A message the user cancels reports a failed step, so the method takes its abort path.
    e.SetMessageSink([&](const std::string& text) {
      if (answer(text)) return;
      cancelled = true;
      e.InjectStepStatuses({1});
    });
  }
  struct Unset {
    Engine& e;
    bool set;
    ~Unset() {
      if (set) e.SetMessageSink({});
    }
  } unset{e, static_cast<bool>(answer)};
  out.run = e.RunMethod(method);
  out.error = impl_->watch->error;
  if (out.error.empty() && cancelled) out.error = kCancelledByUser;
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

VariablesRead Transfer::ReadVariables(const std::vector<std::string>& names) {
  impl_->Plan();
  VariablesRead out;
  const auto cover = impl_->Cover(names, false);
  std::vector<const Impl::Candidate*> order;
  for (const auto& name : names) {
    auto c = cover.find(name);
    if (c == cover.end()) {
      if (std::find(out.unread.begin(), out.unread.end(), name) == out.unread.end()) {
        out.unread.push_back(name);
      }
      continue;
    }
    if (std::find(order.begin(), order.end(), c->second) == order.end()) {
      order.push_back(c->second);
    }
  }
  impl_->watch->error.clear();
  const std::size_t before = impl_->watch->commands;
  std::set<const Impl::Candidate*> done;
  for (const auto* candidate : order) {
    if (impl_->Send(candidate->carrier) != 0) {
      out.error = impl_->watch->error;
      break;
    }
    done.insert(candidate);
  }
  for (const auto& name : names) {
    auto c = cover.find(name);
    if (c != cover.end() && done.count(c->second) &&
        std::find(out.read.begin(), out.read.end(), name) == out.read.end()) {
      out.read.push_back(name);
    }
  }
  out.commands = impl_->watch->commands - before;
  return out;
}

void Transfer::SetStopRequest(std::function<bool()> requested) {
  impl_->watch->stopRequested = std::move(requested);
}

bool Transfer::StopRequested() const { return impl_->watch->Stopping(); }

}  // namespace engine
