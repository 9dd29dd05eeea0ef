// hartdd set: editing a data set as the engine does, offline or online.
#include <iostream>

#include "cli/common.h"
#include "cli/device_address.h"
#include "cli/interrupt.h"
#include "cli/labels.h"
#include "cli/locks.h"
#include "cli/messages.h"
#include "cli/style.h"
#include "engine/edit_check.h"
#include "engine/file_lock.h"
#include "engine/transfer.h"
#include "engine/values.h"

namespace hartdd {

namespace {

// assignments holds the NAME=VALUE texts in command-line order; an empty address means an offline
// edit.
struct SetOptions {
  std::string file;
  std::vector<std::string> assignments;
  std::string address;
  int pollingAddress = 0;
  bool json = false;
};

// Two maps are equal when they have the same size and every name in a is in b with a SameValue
// match. The size check makes a one-way lookup enough.
bool SameValues(const std::map<std::string, host::Variant>& a,
                const std::map<std::string, host::Variant>& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [name, v] : a) {
    auto it = b.find(name);
    if (it == b.end() || !engine::SameValue(v, it->second)) return false;
  }
  return true;
}

// Loads the data set under a lock and checks that every named variable exists. Offline, it applies
// each assignment through OfflineEdit. Online, it writes each assignment through a Transfer and
// stops at the first refusal, read-back error or signal. It saves what changed, prints the changes
// and the messages, and reports a refusal or stop as an error.
int SetCommand(const std::string& library, const std::string& file,
               const std::vector<std::string>& assignments, const std::string& address,
               const engine::HartLinkOptions& link, bool json) {
  Host h = Open(library);
  auto& e = *h.engine;
  // Held until return, so loading, editing and saving happen under the same lock.
  engine::FileLock lock(file);
  const std::string loaded = engine::LoadDataSet(e, file);
  // Every name is checked before any value is written, so a misspelt name leaves the file and the
  // transmitter untouched.
  for (const auto& text : assignments) RequireVariable(e, engine::SplitAssignment(text).first);
  // A snapshot of the values before editing; PrintChanges and SameValues compare against it.
  const auto before = e.Values();
  std::vector<std::string> messages;
  std::string error;
  if (address.empty()) {
    for (const auto& text : assignments) {
      auto [name, value] = engine::SplitAssignment(text);
      engine::EditOutcome outcome;
      try {
        // If any offline edit throws, the exception leaves before SaveDataSet, so the file keeps
        // what it had even when earlier assignments succeeded in memory.
        outcome = engine::OfflineEdit(e, name, engine::ValueFromText(e, name, value));
      } catch (const std::exception& x) {
        // With no way past a lock to suggest, the original exception is rethrown unchanged;
        // otherwise its text is extended with the suggestion.
        const std::string way = WayPastLock(e, name, file, "");
        if (way.empty()) throw;
        throw std::runtime_error(Say("%s; %s", {Said(x), way}));
      }
      messages.insert(messages.end(), outcome.run.messages.begin(), outcome.run.messages.end());
    }
  } else {
    // Online each value goes to the device at once: what the device took is kept, also when
    // a later value is refused.
    StopOnSignals stop;
    Connection connection(address);
    std::string refused;
    std::size_t written = 0;
    {
      engine::Transfer transfer(e, connection.frames(), link);
      transfer.SetStopRequest(&StopOnSignals::Requested);
      for (const auto& text : assignments) {
        // Checked before each assignment, so a signal that arrives between writes keeps the rest
        // from being sent.
        if (StopOnSignals::Requested()) break;
        try {
          auto [name, value] = engine::SplitAssignment(text);
          // Edit fills error when reading back fails after the write; the assignment still counts
          // as written, and the loop then stops.
          const auto outcome = transfer.Edit(name, engine::ValueFromText(e, name, value), &error);
          messages.insert(messages.end(), outcome.run.messages.begin(), outcome.run.messages.end());
        } catch (const std::exception& x) {
          // A refused assignment is not counted in written, and nothing after it is sent.
          refused = Said(x);
          const std::string way =
              WayPastLock(e, engine::SplitAssignment(text).first, file, address);
          if (!way.empty()) refused = Say("%s; %s", {refused, way});
          break;
        }
        ++written;  // the transmitter took it (a failed read-back stops the rest)
        if (!error.empty()) break;
      }
    }
    connection.Keep();
    // On a signal, only what the transmitter took is saved, and the file is written only when some
    // value really changed.
    if (StopOnSignals::Requested()) {
      // What the transmitter took is kept; the rest was not sent.
      if (!SameValues(before, e.Values())) engine::SaveDataSet(e, file, loaded);
      PrintChanges(e, engine::Changes(e, before, e.Values()), json, messages);
      std::string rest;
      // For example, with three assignments and written = 1, rest lists the second and third
      // exactly as they were typed.
      for (std::size_t i = written; i < assignments.size(); ++i) {
        rest += (rest.empty() ? "" : " ") + assignments[i];
      }
      PrintError(Say("set stopped by %s: %s of %s values written",
                     {StopOnSignals::SignalName(), std::to_string(written),
                      std::to_string(assignments.size())}) +
                 (rest.empty() ? "" : "; " + Say("not written: %s", {rest})));
      return StopOnSignals::ExitStatus();
    }
    // A refusal still saves the values the transmitter took before it, then fails with the
    // refusal's text.
    if (!refused.empty()) {
      if (!SameValues(before, e.Values())) {
        engine::SaveDataSet(e, file, loaded);
        PrintChanges(e, engine::Changes(e, before, e.Values()), json, messages);
      }
      throw std::runtime_error(refused);
    }
  }
  // Reached offline, and online when every assignment was written or a read-back failed.
  engine::SaveDataSet(e, file, loaded);
  PrintChanges(e, engine::Changes(e, before, e.Values()), json, messages);
  // The file is already saved; a read-back error only changes the exit status to 1.
  if (!error.empty()) {
    PrintError(Say("reading back: %s", {error}));
    return 1;
  }
  return 0;
}

}  // namespace

void AddSetCommand(Cli& cli) {
  auto o = std::make_shared<SetOptions>();
  std::string& library = cli.library();
  auto* set = cli.Add(
      "set",
      "edit a data set offline as the engine does: each value is checked against the "
      "variable's current description (handling, type and size, range, enumeration, packed "
      "ASCII length and characters), then written and the variable's post-edit actions run; "
      "the file is saved atomically and every value that changed is printed, old → new. "
      "A value that does not fit is refused with a one-line error and the file stays as it "
      "was. With --device the edit is made online",
      [o, &library] {
        return SetCommand(library, o->file, o->assignments, o->address,
                          LinkOptions(o->pollingAddress), o->json);
      });
  AddLibrary(set, library);
  set->add_option("file", o->file, "the data set file")->required();
  set->add_option("assignments", o->assignments,
                  "NAME=VALUE ...: numbers as they are, an enumeration by its code or by "
                  "its text in any language (a beginning that fits one item is enough: "
                  "Sensortype_0=\"Pt100 IEC\"), bit texts separated by commas, texts as "
                  "they are (tag=TT-101), dates as YYYY-MM-DD")
      ->required();
  set->add_flag("--json", o->json, "print {\"changed\": {NAME: [old, new], ...}}");
  set->add_option("--device", o->address,
                  "edit online instead: each value, checked against the online description, is "
                  "written to the device at ADDR (" +
                      std::string(kAddressForms) +
                      "), "
                      "then the variable and those its refresh relations name are read back");
  AddPollingAddress(set, o->pollingAddress);
}

}  // namespace hartdd
