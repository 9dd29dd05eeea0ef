// hartdd upload, hartdd download: a data set from or into the device.
#include "engine/transfer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/common.h"
#include "cli/device_address.h"
#include "cli/interrupt.h"
#include "cli/messages.h"
#include "cli/style.h"
#include "engine/file_lock.h"
#include "engine/identity.h"
#include "engine/texts.h"

namespace hartdd {

namespace {

// force and dryRun only apply to download; upload registers neither option.
struct TransferOptions {
  std::string file;
  std::string address;
  int pollingAddress = 0;
  bool json = false;
  bool force = false;
  bool dryRun = false;
};

// The time still to go at the rate measured so far ("0:42 left"); blank until a second has
// passed, when the rate means something.
std::string TimeLeft(std::chrono::steady_clock::duration elapsed, std::size_t done,
                     std::size_t total) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  if (done == 0 || done >= total || seconds < 1) return std::string(10, ' ');
  const auto left = static_cast<long>(
      seconds * static_cast<double>(total - done) / static_cast<double>(done) + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld left", left / 60, left % 60);
  std::string out = text;
  // Padded to the 10 columns of the blank result, so the variable name that follows never shifts
  // and a shorter text covers a longer earlier one.
  out.resize(std::max<std::size_t>(out.size(), 10), ' ');
  return out;
}

// A progress bar with the time left on a terminal, a line at each quarter otherwise (both on
// stderr).
engine::ProgressFunction Progress() {
  // An empty function means no progress is reported when --quiet is set.
  if (Global().quiet) return {};
  const bool terminal = ::isatty(2) != 0;
  // The lambda is mutable because lastQuarter and start belong to this one transfer and
  // lastQuarter changes between calls.
  return [terminal, lastQuarter = 0,
          start = std::chrono::steady_clock::now()](const engine::TransferProgress& p) mutable {
    // A total of 0 is skipped, which also keeps the divisions below from dividing by zero.
    if (p.total == 0) return;
    if (terminal) {
      // For example, 45 of 90 done gives 15 '#' and 15 '.' characters.
      const std::size_t width = 30, filled = width * p.done / p.total;
      // Cut or padded to exactly 32 columns, so a shorter name overwrites a longer earlier one
      // after \r.
      std::string name = p.variable.substr(0, 32);
      name.resize(32, ' ');
      const std::string left = TimeLeft(std::chrono::steady_clock::now() - start, p.done, p.total);
      std::fprintf(stderr, "\r%s [%s%s] %3zu/%zu %s %s", p.phase.c_str(),
                   std::string(filled, '#').c_str(), std::string(width - filled, '.').c_str(),
                   p.done, p.total, left.c_str(), name.c_str());
      // A newline at completion keeps the next output from landing on the bar's line.
      if (p.done == p.total) std::fprintf(stderr, "\n");
      std::fflush(stderr);
      return;
    }
    // For example, 50 of 200 done gives quarter 1. A line is printed only when the quarter rises,
    // so at most four lines appear.
    const int quarter = static_cast<int>(4 * p.done / p.total);
    if (quarter > lastQuarter) {
      lastQuarter = quarter;
      std::fprintf(
          stderr, "%s\n",
          Say("%s: %s/%s variables", {p.phase, std::to_string(p.done), std::to_string(p.total)})
              .c_str());
    }
  };
}

// "A, B, C" or "A, B, … Z".
std::string Names(const std::vector<std::string>& names) {
  // Four names or fewer are all listed. For six names A to F: i=0 gives "A", i=1 gives "A, B", i=2
  // appends ", …" and jumps to the last name, which is then appended, giving "A, B, …, F".
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names.size() > 4 && i == 2) {
      out += ", …";
      i = names.size() - 1;
    }
    out += (out.empty() ? "" : ", ") + names[i];
  }
  return out;
}

// Why a transfer that a signal stopped ended where it did: what went over and what did not.
std::string Interrupted(const engine::TransferSummary& s, bool upload) {
  // s.variables is the count that went over before the stop; pending holds the variables that did
  // not.
  std::string why = Say(upload ? "stopped by %s after reading %s variables"
                               : "stopped by %s after writing %s variables",
                        {StopOnSignals::SignalName(), std::to_string(s.variables)});
  if (!s.pending.empty()) {
    why = Say("%s; %s", {why, Say(upload ? "not read: %s (%s)" : "not written: %s (%s)",
                                  {std::to_string(s.pending.size()), Names(s.pending)})});
  }
  // An upload never writes to the transmitter, and the message says so.
  if (upload) why = Say("%s; %s", {why, Say("nothing was written to the transmitter")});
  return why;
}

// What a download would write, grouped by the command that writes it.
void PrintPlan(engine::Engine& e, const engine::DownloadPlan& plan, bool json, Json& out) {
  Json writes = Json::array();
  std::string group;
  for (const auto& w : plan.writes) {
    const auto d = e.DescribeVariable(w.variable);
    const host::Variant v = e.GetValue(w.variable);
    // The JSON label and unit are always English; the text lines below use Global().language.
    const std::string label = engine::Localize(d->label.value_or(""), "en");
    const std::string unit = engine::Localize(d->unit.value_or(""), "en");
    const std::string& language = Global().language;
    const std::string command = std::to_string(w.number) + " " + w.carrier.command;
    writes.push_back(
        {{"variable", w.variable},
         {"label", label},
         {"value", engine::ValueToJson(v)},
         {"unit", unit},
         {"command", w.number},
         {"commandName", w.carrier.command},
         {"parameter", w.carrier.indexVariable.empty() ? Json(nullptr) : Json(w.carrier.index)}});
    if (json) continue;
    if (command != group) {
      group = command;
      std::cout << Say("command %s %s:", {std::to_string(w.number), w.carrier.command}) << "\n";
    }
    std::cout << "  "
              << (w.carrier.indexVariable.empty()
                      ? ""
                      : Say("parameter %s: ", {std::to_string(w.carrier.index)}))
              << w.variable << "  "
              << Json(engine::Localize(d->label.value_or(""), language)).dump() << "  "
              << Styled(Style::Changed,
                        v.IsEmpty() ? Shown(v) : engine::DisplayValue(*d, v, language))
              << "\n";
  }
  out["writes"] = std::move(writes);
  out["notCarried"] = plan.notCarried;
  if (!json && !plan.notCarried.empty()) {
    std::cout << Say("not written (no command of the device carries them):");
    for (const auto& n : plan.notCarried) std::cout << " " << n;
    std::cout << "\n";
  }
}

// Before a download: the transmitter is identified and compared with the data set. 0 when
// the download may go ahead; otherwise the exit status, the reason printed.
int CheckTransmitter(engine::Engine& e, engine::Transfer& transfer, const TransferOptions& o,
                     std::optional<engine::TransmitterIdentity>& identity) {
  std::string error;
  identity = engine::IdentifyTransmitter(e, transfer.link(), &error);
  if (!identity) {
    PrintError(Say("download stopped: %s; nothing was written, %s is unchanged", {error, o.file}));
    return 1;
  }
  // A signal that arrived during identification stops the command before any write.
  if (StopOnSignals::Requested()) {
    PrintError(Say("download stopped by %s before it wrote anything; %s is unchanged",
                   {StopOnSignals::SignalName(), o.file}));
    return StopOnSignals::ExitStatus();
  }
  const auto check = engine::CheckIdentityWorded(e, *identity);
  // A hard refusal cannot be overridden. A different device id or tag is refused only without
  // --force and never replaces a hard refusal's text.
  std::string refusal = check.refused ? Say(*check.refused) : "";
  if (refusal.empty() && check.otherTransmitter && !o.force) {
    refusal = Say(*check.otherTransmitter) + " " +
              Say("(copying a configuration into a replacement transmitter is what --force is "
                  "for)");
  }
  // A dry run prints the identities even when the download would be refused. The plan is built
  // unless the refusal is a hard one, so a mismatch that --force would allow still shows what
  // would be written.
  if (o.dryRun) {
    Json out;
    out["transmitter"] = engine::IdentityToJson(*identity);
    out["dataSetTransmitter"] =
        e.Transmitter() ? engine::IdentityToJson(*e.Transmitter()) : Json(nullptr);
    out["refused"] = refusal;
    if (!o.json) {
      std::cout << Say("transmitter: %s", {Say(engine::IdentityWording(e, *identity))}) << "\n";
      std::cout << (e.Transmitter()
                        ? Say("data set: belongs to %s",
                              {Say(engine::IdentityWording(e, *e.Transmitter()))})
                        : Say("data set: records no transmitter (device id and tag are not "
                              "compared)"))
                << "\n";
    }
    if (!check.refused) {
      const auto plan = transfer.PlanDownload();
      if (!o.json) {
        std::cout << Say("a download would write %s variables (dry run: nothing was written):",
                         {std::to_string(plan.writes.size())})
                  << "\n";
      }
      PrintPlan(e, plan, o.json, out);
    }
    if (o.json) PrintJson(out);
    // stdout is flushed so the plan comes out before any refusal that PrintError writes next.
    std::fflush(stdout);
  }
  if (!refusal.empty()) {
    PrintError(Say("download refused: %s; nothing was written", {refusal}));
    return 1;
  }
  // A refusal has already returned 1 above, so only an accepted check reaches this line.
  return o.dryRun ? 0 : -1;
}

// Loads the data set, or for an upload to a missing file starts from defaults. It opens the
// connection and, for a download, passes CheckTransmitter before running the transfer. The file is
// saved only when the transfer completes. It then prints the summary and, on failure, an error
// that says the file is unchanged.
int TransferCommand(const std::string& library, const TransferOptions& o,
                    const engine::HartLinkOptions& link, bool upload) {
  const std::string& file = o.file;
  const bool json = o.json;
  Host h = Open(library);
  auto& e = *h.engine;
  engine::FileLock lock(file);
  std::string loaded;
  // Recorded before loading, for the final message about what the variables no command reads kept.
  const bool existed = std::filesystem::exists(file);
  if (!upload || existed) {
    loaded = engine::LoadDataSet(e, file);
  } else {
    // A new upload file starts from the defaults with kOnlineMode at 0, and loaded stays empty for
    // SaveDataSet.
    engine::ApplyDefaults(e);
    e.SetValue(kOnlineMode, host::Variant(std::int32_t{0}));
  }
  StopOnSignals stop;
  Connection connection(o.address);
  engine::TransferSummary s;
  std::optional<engine::TransmitterIdentity> identity;
  {
    engine::Transfer transfer(e, connection.frames(), link);
    transfer.SetStopRequest(&StopOnSignals::Requested);
    if (!upload) {
      // Any status of 0 or more returns inside the Transfer's scope, before connection.Keep(); a
      // successful dry run returns 0 here.
      const int status = CheckTransmitter(e, transfer, o, identity);
      if (status >= 0) return status;
    }
    // With --json no progress function is given, so no progress is written to stderr.
    s = upload ? transfer.Upload(json ? engine::ProgressFunction{} : Progress())
               : transfer.Download(json ? engine::ProgressFunction{} : Progress());
  }
  connection.Keep();
  // The file is saved only when the transfer completed, which is why the failure message below
  // says it is unchanged.
  if (s.ok) {
    // The data set now belongs to the transmitter it was read from or written into (with
    // the tag the download wrote).
    if (upload) {
      e.SetTransmitter(engine::IdentityInValues(e));
    } else {
      // identity is set here, because CheckTransmitter returns -1 only after identifying the
      // transmitter; its tag is replaced by the one now in the values.
      identity->tag = engine::IdentityInValues(e).tag;
      e.SetTransmitter(identity);
    }
    engine::SaveDataSet(e, file, loaded);
  }
  const std::string what = upload ? "upload" : "download";
  if (json) {
    PrintJson(TransferSummaryJson(s));
  } else if (!Global().quiet) {
    for (const auto& m : s.messages) {
      std::cout << Say("message: %s", {engine::Localize(m, Global().language)}) << "\n";
    }
    std::string line = Say(s.ok ? "%s done: %s variables" : "%s stopped: %s variables",
                           {what, std::to_string(s.variables)});
    if (!s.notCarried.empty()) {
      // Upload: those no command of the device reads keep what the file had (or the defaults
      // of a new one); download: those no command writes stay in the data set only.
      line += " " + Say(!upload   ? "(%s no command writes stay in the data set only)"
                        : existed ? "(%s no command reads keep the data set's values)"
                                  : "(%s no command reads keep their default values)",
                        {std::to_string(s.notCarried.size())});
    }
    char numbers[160];
    // s.time counts milliseconds, for example 12345 prints as "12.35".
    std::snprintf(numbers, sizeof numbers, "%.2f", static_cast<double>(s.time.count()) / 1000.0);
    line += ", " + Say("%s commands, %s bytes sent, %s received, %s s",
                       {std::to_string(s.commands), std::to_string(s.bytesSent),
                        std::to_string(s.bytesReceived), numbers});
    std::cout << line << "\n";
    std::fflush(stdout);
  }
  // On success the status is 0, or the signal's exit status when a signal came after the last
  // exchange.
  const int stopped = StopOnSignals::ExitStatus();
  if (s.ok) return stopped;
  // A hook's nonzero process code takes precedence over the transfer's own error text.
  std::string why = s.abortCode != 0 ? s.abortMessage + " " +
                                           Say("(process code %s)", {std::to_string(s.abortCode)})
                                     : s.error;
  // On an interruption, the text becomes Interrupted's account. From the original error only the
  // part starting at "the transmitter could not be put back" is kept, when it is present.
  if (s.interrupted) {
    const std::string kept = s.error;
    why = Interrupted(s, upload);
    const auto failed = kept.find("the transmitter could not be put back");
    if (failed != std::string::npos) why = Say("%s; %s", {why, kept.substr(failed)});
  }
  if (s.restored) why = Say("%s; %s", {why, Say("the transmitter was put back as it was")});
  PrintError(Say("%s stopped: %s; %s is unchanged", {what, why, file}));
  // A signal's status wins over 1, for example a stopped download exits 128 plus the signal's
  // number.
  return stopped != 0 ? stopped : 1;
}

// One of the two transfers as a subcommand.
void AddTransfer(Cli& cli, const std::string& name, const std::string& description, bool upload) {
  // Each subcommand gets its own options; the upload flag captured by the lambda selects the
  // direction.
  auto o = std::make_shared<TransferOptions>();
  std::string& library = cli.library();
  auto* sub = cli.Add(name, description, [o, &library, upload] {
    return TransferCommand(library, *o, LinkOptions(o->pollingAddress), upload);
  });
  AddLibrary(sub, library);
  sub->add_option("file", o->file, "the data set file")->required();
  AddDeviceAddress(sub, o->address, o->pollingAddress, true);
  sub->add_flag("--json", o->json, "print the summary as JSON");
  // Upload stops here, so --force and --dry-run exist only on download.
  if (upload) return;
  sub->add_flag("--force", o->force,
                "write into a transmitter of another device id or tag than the data set "
                "belongs to (copying a configuration into a replacement transmitter)");
  sub->add_flag("--dry-run", o->dryRun,
                "identify the transmitter and print what a download would write (variable, "
                "label, value and unit, by command) without writing anything");
}

}  // namespace

void AddTransferCommands(Cli& cli) {
  AddTransfer(cli, "upload",
              "read the device's configuration into a data set: __QZV__init_upload, the "
              "variables of upload_variables with their post-read actions, __QZV__post_upload; "
              "the file (created if missing) is written only when the upload completes; "
              "SIGINT, SIGTERM or SIGHUP stop it after the current exchange (exit status 128 + "
              "the signal's number)",
              true);
  AddTransfer(cli, "download",
              "write a data set into the device: the transmitter is identified first (commands 0 "
              "and 13) and refused when of another manufacturer or device type or of a device "
              "revision the component does not describe, or (unless --force) when its device id "
              "or tag is not the one the data set records; then __QZV__init_download, the "
              "variables of download_variables, __QZV__post_download; a hook's process code "
              "stops it with its message. SIGINT, SIGTERM or SIGHUP stop it after the current "
              "exchange: the closing hook locks the transmitter again, the exit status is 128 + "
              "the signal's number",
              false);
}

}  // namespace hartdd
