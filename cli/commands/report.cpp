// hartdd report: a printable configuration report of a data set, with the transmitter's status
// when one is read.
#include "cli/report.h"

#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/common.h"
#include "cli/messages.h"
#include "cli/pdf.h"
#include "cli/read_transmitter.h"
#include "cli/sha256.h"

namespace hartdd {

namespace {

// An empty output or "-" both mean standard output; format is limited to "html" or "pdf" by the
// option's check.
struct ReportOptions {
  std::string file;
  std::string address;
  int pollingAddress = 0;
  std::string language = "en";
  std::string output;
  std::string format = "html";
};

// Formats the local wall-clock time with its UTC offset through strftime. localtime_r writes into
// the caller's struct instead of shared static storage.
std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %z", &local);
  return buf;
}

// Rejects an unusable PDF destination before opening the library. It hashes the file's raw bytes
// and then loads the same file into the engine. With --device it reads the transmitter into a
// second host held in `read`. It renders one HTML page and sends it to stdout, to an atomically
// written file, or to a PDF.
int ReportCommand(const std::string& library, const ReportOptions& o) {
  const bool pdf = o.format == "pdf";
  // A PDF cannot go to standard output, so both spellings of "stdout" are refused here, before any
  // other work is done.
  if (pdf && (o.output.empty() || o.output == "-")) {
    throw UsageError("report: --format pdf writes a file; name it with -o FILE");
  }
  // The bytes are read apart from LoadDataSet so that the SHA-256 in the report covers the file
  // exactly as it lies on disk.
  std::ifstream in(o.file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Host h = Open(library);
  engine::LoadDataSet(*h.engine, o.file);  // names the file when it cannot be read
  ReportInput input;
  input.dataSet = h.engine.get();
  input.dataSetFile = o.file;
  input.dataSetSha256 = Sha256Hex(bytes.str());
  input.language = o.language;
  input.createdAt = Now();
  // The optional owns the transmitter's host. input.transmitter points into it, so `read` must
  // outlive the ReportHtml call below.
  std::optional<ReadTransmitter> read;
  if (!o.address.empty()) {
    read.emplace(Read(library, o.address, LinkOptions(o.pollingAddress)));
    input.transmitter = read->host.engine.get();
    input.transmitterAddress = o.address;
  }
  // The PDF is printed from this same HTML, so both formats show the same content.
  const std::string html = ReportHtml(input);
  if (pdf) {
    PrintToPdf(html, o.output);
    if (!Global().quiet) std::cout << Say("wrote %s", {o.output}) << "\n";
  } else if (o.output.empty() || o.output == "-") {
    std::cout << html;
  } else {
    engine::WriteFileAtomically(o.output, html);
    if (!Global().quiet) std::cout << Say("wrote %s", {o.output}) << "\n";
  }
  return 0;
}

}  // namespace

void AddReportCommand(Cli& cli) {
  auto o = std::make_shared<ReportOptions>();
  std::string& library = cli.library();
  auto* report = cli.Add(
      "report",
      "write a printable configuration report of a data set as one HTML file (or PDF with "
      "--format pdf; print styles, "
      "nothing fetched from elsewhere): transmitter identity, tag, sensors and their "
      "connections, ranges and units, output and alarm behaviour, every setting under its menu "
      "heading, the date and time, the tool and component versions and the SHA-256 of the data "
      "set file; with --device also the transmitter's NE 107 status and whether it holds this "
      "configuration (read into memory, nothing written to it)",
      [o, &library] { return ReportCommand(library, *o); });
  AddLibrary(report, library);
  report->add_option("file", o->file, "the data set file")->required();
  AddDeviceAddress(report, o->address, o->pollingAddress, false);
  AddLanguage(report, o->language, "report");
  report->add_option("-o,--output", o->output,
                     "FILE: the HTML file to write (replaced atomically); standard output when "
                     "not given or -");
  report
      ->add_option("--format", o->format,
                   "html (default) or pdf: the same page printed by headless Chromium "
                   "(/usr/bin/chromium, or $HARTDD_CHROMIUM); pdf needs -o")
      ->check(CLI::IsMember({"html", "pdf"}));
}

}  // namespace hartdd
