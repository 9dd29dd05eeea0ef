// hartdd upload, hartdd download: a data set from or into the device.
#include "engine/transfer.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/common.h"
#include "cli/device_address.h"
#include "engine/texts.h"

namespace hartdd {

namespace {

struct TransferOptions {
  std::string file;
  std::string address;
  int pollingAddress = 0;
  bool json = false;
};

// A progress bar on a terminal, a line at each quarter otherwise (both on stderr).
engine::ProgressFunction Progress() {
  const bool terminal = ::isatty(2) != 0;
  return [terminal, lastQuarter = 0](const engine::TransferProgress& p) mutable {
    if (p.total == 0) return;
    if (terminal) {
      const std::size_t width = 30, filled = width * p.done / p.total;
      std::string name = p.variable.substr(0, 32);
      name.resize(32, ' ');
      std::fprintf(stderr, "\r%s [%s%s] %3zu/%zu %s", p.phase.c_str(),
                   std::string(filled, '#').c_str(), std::string(width - filled, '.').c_str(),
                   p.done, p.total, name.c_str());
      if (p.done == p.total) std::fprintf(stderr, "\n");
      std::fflush(stderr);
      return;
    }
    const int quarter = static_cast<int>(4 * p.done / p.total);
    if (quarter > lastQuarter) {
      lastQuarter = quarter;
      std::fprintf(stderr, "%s: %zu/%zu variables\n", p.phase.c_str(), p.done, p.total);
    }
  };
}

int TransferCommand(const std::string& library, const std::string& file, const std::string& address,
                    const engine::HartLinkOptions& link, bool upload, bool json) {
  Host h = Open(library);
  auto& e = *h.engine;
  if (!upload || std::filesystem::exists(file)) {
    engine::LoadDataSet(e, file);
  } else {
    engine::ApplyDefaults(e);
    e.SetValue(kOnlineMode, host::Variant(std::int32_t{0}));
  }
  Connection connection(address);
  engine::TransferSummary s;
  {
    engine::Transfer transfer(e, connection.frames(), link);
    s = upload ? transfer.Upload(json ? engine::ProgressFunction{} : Progress())
               : transfer.Download(json ? engine::ProgressFunction{} : Progress());
  }
  connection.Keep();
  if (s.ok) engine::SaveDataSet(e, file);
  const std::string what = upload ? "upload" : "download";
  if (json) {
    PrintJson(TransferSummaryJson(s));
  } else {
    for (const auto& m : s.messages) std::cout << "message: " << engine::Localize(m, "en") << "\n";
    std::cout << what << (s.ok ? " done" : " stopped") << ": " << s.variables << " variables";
    if (!s.notCarried.empty()) std::cout << " (" << s.notCarried.size() << " kept by the data set)";
    std::printf(", %zu commands, %zu bytes sent, %zu received, %.2f s\n", s.commands, s.bytesSent,
                s.bytesReceived, static_cast<double>(s.time.count()) / 1000.0);
    std::fflush(stdout);
  }
  if (s.ok) return 0;
  std::string why = s.abortCode != 0
                        ? s.abortMessage + " (process code " + std::to_string(s.abortCode) + ")"
                        : s.error;
  if (s.restored) why += "; the transmitter was put back as it was";
  std::cerr << "hartdd: " << what << " stopped: " << why << "; " << file << " is unchanged\n";
  return 1;
}

// One of the two transfers as a subcommand.
void AddTransfer(Cli& cli, const std::string& name, const std::string& description, bool upload) {
  auto o = std::make_shared<TransferOptions>();
  std::string& library = cli.library();
  auto* sub = cli.Add(name, description, [o, &library, upload] {
    return TransferCommand(library, o->file, o->address, LinkOptions(o->pollingAddress), upload,
                           o->json);
  });
  AddLibrary(sub, library);
  sub->add_option("file", o->file, "the data set file")->required();
  AddDeviceAddress(sub, o->address, o->pollingAddress, true);
  sub->add_flag("--json", o->json, "print the summary as JSON");
}

}  // namespace

void AddTransferCommands(Cli& cli) {
  AddTransfer(cli, "upload",
              "read the device's configuration into a data set: __QZV__init_upload, the "
              "variables of upload_variables with their post-read actions, __QZV__post_upload; "
              "the file (created if missing) is written only when the upload completes",
              true);
  AddTransfer(cli, "download",
              "write a data set into the device: __QZV__init_download, the variables of "
              "download_variables, __QZV__post_download; a hook's process code stops it with "
              "its message",
              false);
}

}  // namespace hartdd
