// hartdd run: a method on a data set, offline or online.
#include <unistd.h>

#include <iostream>
#include <set>

#include "cli/common.h"
#include "cli/device_address.h"
#include "cli/interrupt.h"
#include "cli/labels.h"
#include "cli/messages.h"
#include "cli/style.h"
#include "engine/file_lock.h"
#include "engine/method_needs.h"
#include "engine/texts.h"
#include "engine/transfer.h"
#include "hart/quoted.h"

namespace hartdd {

namespace {

// An empty address means an offline run. yes is --yes and skips the confirmation question for
// methods that reset the configuration.
struct RunOptions {
  std::string method;
  std::string file;
  std::string address;
  int pollingAddress = 0;
  bool json = false;
  bool yes = false;
};

// A method that resets the transmitter's configuration goes ahead with --yes, or when the
// user answers yes on the terminal. Raises std::runtime_error otherwise.
void Confirm(engine::Engine& e, const RunOptions& o) {
  // Only methods that ResetsConfiguration reports ever need a confirmation; every other method
  // returns here at once.
  if (o.yes || !engine::ResetsConfiguration(o.method)) return;
  const auto d = e.DescribeMethod(o.method);
  // An absent label localizes from "", and an empty result leaves the parenthesised label out of
  // the question.
  const std::string label = engine::Localize(d->label.value_or(""), Global().language);
  const std::string what = Say("%s resets the configuration of the transmitter at %s",
                               {o.method + (label.empty() ? "" : " (" + label + ")"), o.address});
  // Both stdin (to read the answer) and stderr (to show the question) must be terminals; otherwise
  // nothing is asked and the run is refused before any connection is made.
  if (::isatty(0) == 0 || ::isatty(2) == 0) {
    throw std::runtime_error(Say("run: %s; confirm it with --yes; nothing was sent", {what}));
  }
  std::cerr << Say("%s. Go ahead? [y/N] ", {what}) << std::flush;
  std::string answer;
  // An empty line or end of input is not in the set below, so it counts as no, matching the [y/N]
  // default.
  std::getline(std::cin, answer);
  // Yes in English, and in the language asked: "j"/"ja", "o"/"oui".
  static const std::set<std::string> yes{"y", "Y", "yes", "j", "J", "ja", "o", "O", "oui"};
  // The comparison is exact: "Yes" or "y " with a trailing space are refused.
  if (!yes.count(answer)) {
    throw std::runtime_error(Say("run: %s not confirmed; nothing was sent", {o.method}));
  }
}

// Checks that the name is a method, locks and loads the data set, and refuses online-only methods
// without --device. It then runs the method offline through the engine, or online through a
// Transfer over a Connection. The data set is saved either way, and the command prints what
// changed. On a failure it prints one error line describing how far the transmitter and the file
// agree.
int RunCommand(const std::string& library, const RunOptions& o,
               const engine::HartLinkOptions& link) {
  const std::string& method = o.method;
  const std::string& address = o.address;
  Host h = Open(library);
  auto& e = *h.engine;
  bool isMethod = false;
  // Every item is scanned; isMethod becomes true only for an item with this exact name and the
  // method kind.
  for (const auto& item : e.Items()) {
    isMethod = isMethod || (item.name == method && item.kind == host::kMethodKind);
  }
  // A name that is missing, or that belongs to another kind, goes to NoSuchItem.
  if (!isMethod) NoSuchItem(e, method, host::kMethodKind);
  // The lock is taken before loading and held until return, so it also covers the save below.
  engine::FileLock lock(o.file);
  const std::string loaded = engine::LoadDataSet(e, o.file);
  // Checked before Confirm and before any connection is opened, so nothing has been sent and the
  // file is untouched.
  if (address.empty() && engine::NeedsDevice(e, method)) {
    throw std::runtime_error(
        Say("run: %s needs a transmitter (--device); %s is unchanged", {method, o.file}));
  }
  if (!address.empty()) Confirm(e, o);
  // A snapshot of all values, compared with the values after the run to list what changed.
  const auto before = e.Values();
  engine::OnlineRun online;
  // run aliases online.run, so the offline result lands in the same place and online.error stays
  // empty offline.
  engine::RunRecord& run = online.run;
  int stopped = 0;
  if (address.empty()) {
    run = e.RunMethod(method);
  } else {
    // The signal handling lives for this block, and Transfer polls StopOnSignals::Requested
    // between exchanges.
    StopOnSignals stop;
    Connection connection(address);
    {
      engine::Transfer transfer(e, connection.frames(), link);
      transfer.SetStopRequest(&StopOnSignals::Requested);
      online = transfer.RunOnline(method);
    }
    connection.Keep();
    stopped = StopOnSignals::ExitStatus();
    // A generic stop-on-request error is reworded to name the signal that caused it.
    if (stopped != 0 && online.error == engine::kStoppedOnRequest) {
      online.error = Say("stopped by %s", {StopOnSignals::SignalName()});
    }
  }
  // Saved on both paths, and also when the method failed, so values read back or put back are kept
  // in the file.
  engine::SaveDataSet(e, o.file, loaded);
  const auto changes = engine::Changes(e, before, e.Values());
  const std::string& error = online.error;
  if (o.json) {
    Json j;
    j["messages"] = run.messages;
    Json saved = Json::object();
    for (const auto& [name, value] : run.saved) saved[name] = engine::ValueToJson(value);
    j["saved"] = std::move(saved);
    j["commands"] = run.commands;
    Json changed = Json::object();
    for (const auto& c : changes) {
      changed[c.name] = {engine::ValueToJson(c.before), engine::ValueToJson(c.after)};
    }
    j["changed"] = std::move(changed);
    j["error"] = error;
    j["reread"] = online.reread;
    j["restored"] = online.restored;
    PrintJson(j);
  } else {
    if (error.empty() && !Global().quiet) {
      std::cout << (address.empty() ? Say("ran %s offline", {method})
                                    : Say("ran %s on %s", {method, address}))
                << "\n";
    }
    for (const auto& m : run.messages) {
      std::cout << Say("message: %s", {engine::Localize(m, Global().language)}) << "\n";
    }
    if (!run.commands.empty()) {
      std::cout << Say("commands sent:");
      for (int c : run.commands) std::cout << " " << c;
      std::cout << "\n";
    }
    PrintChanges(e, changes, false, {});
  }
  // On success the status is 0, or the signal's exit status when a signal arrived after the method
  // finished.
  if (error.empty()) return stopped;
  // Which command failed and why, then what the data set holds now.
  std::string line = Say("%s stopped: %s", {method, error});
  // Joins names with ", ", for example {"A","B"} becomes "A, B".
  auto list = [](const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  };
  if (!online.reread.empty()) {
    line = Say("%s; %s", {line, Say("read back from the transmitter: %s", {list(online.reread)})});
  }
  if (!online.restored.empty()) {
    line = Say("%s; %s", {line, Say("put back as they were: %s", {list(online.restored)})});
  }
  // A failed read-back overrides the claim that the file matches the transmitter.
  if (!online.rereadError.empty()) {
    line = Say("%s; %s", {line, Say("reading back failed (%s), so the data set may not hold what "
                                    "the transmitter holds",
                                    {online.rereadError})});
  } else if (!online.reread.empty() || !online.restored.empty()) {
    line = Say("%s; %s", {line, Say("%s holds what the transmitter holds", {o.file})});
  }
  PrintError(line);
  // A signal's status wins over 1, so an interrupted failed run exits 128 plus the signal number.
  return stopped != 0 ? stopped : 1;
}

}  // namespace

void AddRunCommand(Cli& cli) {
  auto o = std::make_shared<RunOptions>();
  std::string& library = cli.library();
  auto* run = cli.Add(
      "run",
      "run a method on a data set (offline, or online with --device), showing its messages "
      "and what it changed; the data set is saved afterwards. A method the menus offer only "
      "online needs --device. Online, when a command of the method fails, the variables the "
      "method saved are read back from the transmitter and the exit status is 1",
      [o, &library] { return RunCommand(library, *o, LinkOptions(o->pollingAddress)); });
  AddLibrary(run, library);
  run->add_option("method", o->method, "the method")->required();
  run->add_option("file", o->file, "the data set file")->required();
  AddDeviceAddress(run, o->address, o->pollingAddress, false);
  run->add_flag("--json", o->json,
                "print the messages shown, the values saved and the commands sent");
  run->add_flag("--yes", o->yes,
                "run a method that resets the transmitter's configuration (Method_Preset) "
                "without asking; without a terminal to ask on it is required");
}

}  // namespace hartdd
