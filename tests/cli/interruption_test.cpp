// Transfers stopped by a signal: hartdd talks to a transmitter served with a delay on each
// answer, is signalled once its progress shows the transfer under way, and must end with the
// status of the signal, its "stopped" line, and the transmitter locked again with its own key
// code and its download flag cleared.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "cli/transfer_fixture.h"

namespace {

using clitest::DeviceServer;
using clitest::Transfer;

constexpr int kCustomerCode = 1234;

// hartdd in the background: standard error read as it comes, standard output into a file.
class Background {
 public:
  Background(const std::vector<std::string>& args, const std::string& outPath) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_ = clitest::SpawnHartdd(args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    err_ = fds[0];
  }
  ~Background() {
    if (pid_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) ::close(err_);
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Reads standard error until it holds `text` (true) or ends or a minute passes (false).
  bool WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (stderr_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{err_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[512];
      const ssize_t n = ::read(err_, buf, sizeof buf);
      if (n <= 0) return false;
      stderr_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
  void Signal(int signal) { ::kill(pid_, signal); }
  // Reads standard error to its end; the exit status (128 + N for a death by signal N).
  int Wait() {
    WaitFor(std::string(1, '\0'));  // to the end of the output
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return clitest::ExitStatus(status);
  }
  const std::string& err() const { return stderr_; }

 private:
  pid_t pid_ = 0;
  int err_ = -1;
  std::string stderr_;
};

class Interruption : public Transfer {
 protected:
  // A transmitter locked with the customer's key code, and a data set uploaded from it,
  // edited offline and holding the code that releases it for the download.
  void SetUp() override {
    Transfer::SetUp();
    state_ = State([](device::Ktr520& t) { t.SetNumber("KeyCode_Edit", kCustomerCode); });
    file_ = Path("set.json");
    Ok({"upload", file_, "--device", "sim:" + state_});
    Ok({"set", file_, "__QZVsingleStorage_KeyCode_Edit_offline=738", "Out_Damping=7.5",
        "tag=\"TT-STOP\""});
  }
  // The transmitter as the server saved it: locked with its own code, no download flag.
  void ExpectLockedAgain(const std::string& what) {
    auto t = Load(state_);
    EXPECT_TRUE(t->WriteProtected()) << what;
    EXPECT_EQ(t->Number("KeyCode_Edit"), kCustomerCode) << what;
    EXPECT_EQ(t->Number("download_flag"), 0) << what;
  }
  std::string state_;
  std::string file_;
};

TEST_F(Interruption, DownloadStopsSafelyOnSignals) {
  struct Case {
    int signal;
    const char* name;
    int status;
    bool second;  // a second signal during the closing steps
  };
  for (const Case c : {Case{SIGINT, "SIGINT", 130, true}, Case{SIGHUP, "SIGHUP", 129, false}}) {
    const std::string before = testsupport::ReadFile(file_);
    DeviceServer server(state_, {"--answer-delay", "300"});
    ASSERT_NE(server.port(), 0);
    Background hartdd({"download", file_, "--device", server.address()}, Path("out"));
    ASSERT_TRUE(hartdd.WaitFor("download: ")) << "no progress: " << hartdd.err();
    hartdd.Signal(c.signal);
    ASSERT_TRUE(hartdd.WaitFor(std::string("hartdd: ") + c.name +
                               ": stopping after the "
                               "current exchange\n"))
        << hartdd.err();
    if (c.second) hartdd.Signal(c.signal);
    EXPECT_EQ(hartdd.Wait(), c.status) << c.name << ": " << hartdd.err();
    if (c.second) {
      EXPECT_NE(hartdd.err().find("hartdd: already stopping: "), std::string::npos) << hartdd.err();
    }
    const std::string out = testsupport::ReadFile(Path("out"));
    EXPECT_NE(out.find("download stopped: "), std::string::npos) << out;
    EXPECT_NE(hartdd.err().find(std::string("hartdd: download stopped: stopped by ") + c.name +
                                " after writing "),
              std::string::npos)
        << hartdd.err();
    EXPECT_NE(hartdd.err().find("; not written: "), std::string::npos) << hartdd.err();
    EXPECT_NE(
        hartdd.err().find("the transmitter was put back as it was; " + file_ + " is unchanged\n"),
        std::string::npos)
        << hartdd.err();
    EXPECT_EQ(testsupport::ReadFile(file_), before);
    EXPECT_EQ(server.Stop(), 0);
    ExpectLockedAgain(c.name);
    EXPECT_NE(Load(state_)->Text("tag"), "TT-STOP") << "the download stopped before the tag";
  }
}

TEST_F(Interruption, UploadStopsOnSigterm) {
  DeviceServer server(state_, {"--answer-delay", "100"});
  ASSERT_NE(server.port(), 0);
  const std::string copy = Path("copy.json");
  Background hartdd({"upload", copy, "--device", server.address()}, Path("out"));
  ASSERT_TRUE(hartdd.WaitFor("upload: ")) << "no progress: " << hartdd.err();
  hartdd.Signal(SIGTERM);
  EXPECT_EQ(hartdd.Wait(), 143) << hartdd.err();
  EXPECT_NE(testsupport::ReadFile(Path("out")).find("upload stopped: "), std::string::npos);
  EXPECT_NE(hartdd.err().find("hartdd: upload stopped: stopped by SIGTERM after reading "),
            std::string::npos)
      << hartdd.err();
  EXPECT_NE(hartdd.err().find("; not read: "), std::string::npos) << hartdd.err();
  EXPECT_NE(hartdd.err().find("nothing was written to the transmitter"), std::string::npos)
      << hartdd.err();
  EXPECT_FALSE(std::filesystem::exists(copy)) << "an interrupted upload writes no data set";
  EXPECT_EQ(server.Stop(), 0);
  ExpectLockedAgain("upload");
}

// The notices and the "stopped" lines in the language of the run, with the progress they wait
// for said in it too.
TEST_F(Interruption, StoppedLinesInTheLanguageOfTheRun) {
  struct Case {
    std::string command;
    std::string language;
    int signal;
    int status;
    std::string progress;          // what the progress lines begin with
    std::vector<std::string> err;  // in this order on the standard error
    std::string out;               // the summary's beginning
  };
  const std::vector<Case> cases{
      {"download",
       "de",
       SIGINT,
       130,
       "download: ",
       {"hartdd: SIGINT: Abbruch nach dem laufenden Austausch\n",
        "hartdd: download abgebrochen: durch SIGINT abgebrochen, nachdem ",
        " Variablen geschrieben waren; nicht geschrieben: ",
        "; der Transmitter wurde in den vorherigen Zustand zurückversetzt; " + file_ +
            " ist unverändert\n"},
       "download abgebrochen: "},
      {"upload",
       "fr",
       SIGTERM,
       143,
       "upload : ",
       {"hartdd: SIGTERM : arrêt après l'échange en cours\n",
        "hartdd: upload arrêté : arrêté par SIGTERM après la lecture de ",
        " variables ; non lues : ",
        " ; rien n'a été écrit dans le transmetteur ; " + Path("copy.json") + " est inchangé\n"},
       "upload arrêté : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " --lang " + c.language);
    DeviceServer server(state_, {"--answer-delay", "200"});
    ASSERT_NE(server.port(), 0);
    const std::string file = c.command == "upload" ? Path("copy.json") : file_;
    Background hartdd({c.command, file, "--device", server.address(), "--lang", c.language},
                      Path("out"));
    ASSERT_TRUE(hartdd.WaitFor(c.progress)) << "no progress: " << hartdd.err();
    hartdd.Signal(c.signal);
    EXPECT_EQ(hartdd.Wait(), c.status) << hartdd.err();
    std::size_t at = 0;
    for (const auto& part : c.err) {
      const auto found = hartdd.err().find(part, at);
      ASSERT_NE(found, std::string::npos) << part << "\nin: " << hartdd.err();
      at = found + part.size();
    }
    EXPECT_NE(testsupport::ReadFile(Path("out")).find(c.out), std::string::npos);
    EXPECT_EQ(server.Stop(), 0);
    ExpectLockedAgain(c.command);
  }
}

}  // namespace
