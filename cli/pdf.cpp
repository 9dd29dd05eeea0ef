/*
 * Prints an HTML string to PDF with a headless Chromium child process. The page is written into a
 * TempFolder, and Chromium prints it to a file beside it. The PDF bytes are then handed to
 * engine::WriteFileAtomically. TempFolder's destructor removes the folder on every way out, thrown
 * errors included.
 */
#include "cli/pdf.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "engine/dataset.h"

extern char** environ;

namespace hartdd {

namespace {

// A temporary folder removed with everything in it when done.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hartdd-pdf-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates a folder of that unique name, so the buffer
    // must be writable.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for the PDF");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    // Removal errors are ignored, because a destructor must not throw.
    std::filesystem::remove_all(path_, ignored);
  }
  // Copying is deleted, so only one object ever removes the folder.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace

void PrintToPdf(const std::string& html, const std::string& path) {
  const char* given = std::getenv("HARTDD_CHROMIUM");
  // An unset or empty HARTDD_CHROMIUM falls back to the default path.
  const std::string chromium = given && *given ? given : "/usr/bin/chromium";
  if (::access(chromium.c_str(), X_OK) != 0) {
    throw std::runtime_error("PDF needs Chromium: " + chromium +
                             " is not there (give it in HARTDD_CHROMIUM, or write HTML)");
  }
  TempFolder temp;
  const std::string page = temp / "report.html";
  const std::string printed = temp / "report.pdf";
  std::ofstream(page, std::ios::binary) << html;
  // The browser profile is kept inside the temporary folder, so it goes away with it.
  std::vector<std::string> args{chromium,
                                "--headless",
                                "--no-sandbox",
                                "--disable-gpu",
                                "--no-pdf-header-footer",
                                "--user-data-dir=" + (temp / "profile"),
                                "--print-to-pdf=" + printed,
                                "file://" + page};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, Chromium's stdout and stderr are sent to /dev/null.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawn takes argv[0] as a path and does no PATH search, which matches the access check
  // above.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // When spawning failed, waitpid is not reached. Otherwise success needs a normal exit with
  // status 0 and the PDF file present.
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || !std::filesystem::exists(printed)) {
    throw std::runtime_error("Chromium could not print the report to PDF");
  }
  std::ifstream in(printed, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  engine::WriteFileAtomically(path, bytes.str());
}

}  // namespace hartdd
