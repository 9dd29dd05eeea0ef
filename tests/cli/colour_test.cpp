// Colour as a person at a terminal sees it: hartdd run under a pseudo-terminal colours the
// error line, the read-only marks and the values a download would write, NO_COLOR takes the
// colour away, and whatever goes into a pipe never has it, also when the other output is a
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_support.h"

namespace {

using clitest::CliTest;

constexpr const char* kRed = "\033[31m";
constexpr const char* kYellow = "\033[33m";
constexpr const char* kGreen = "\033[32m";
constexpr const char* kReset = "\033[0m";

// Where each output of a run goes.
enum class To { Terminal, Pipe };

struct Attached {
  int code = -1;
  std::string terminal;  // all that reached the pseudo-terminal (both outputs when both go there)
  std::string out;       // the standard output when it went to a pipe
  std::string err;       // the standard error when it went to a pipe
};

// The environment of the tests, without what chooses colour or language, with TERM=xterm and
// `extra` ("NAME=VALUE") on top.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name == "NO_COLOR" || name == "TERM" || name == "LANG" || name == "LC_ALL" ||
        name == "LC_MESSAGES") {
      continue;
    }
    env.push_back(entry);
  }
  env.emplace_back("TERM=xterm");
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Reads what is there from `fd` into `to`; false at its end (a pseudo-terminal whose other side
// every process closed reports EIO).
bool Drain(int fd, std::string& to) {
  char buf[4096];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  if (n > 0) {
    to.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  return n < 0 && errno == EINTR;
}

// Runs hartdd with `args`, its standard output and error each on a pseudo-terminal or a pipe,
// the standard input from /dev/null.
Attached RunAttached(const std::vector<std::string>& args, To out, To err,
                     const std::vector<std::string>& extraEnvironment = {}) {
  Attached r;
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return r;
  }
  int outPipe[2], errPipe[2];
  if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) {
    ADD_FAILURE() << "no pipe";
    return r;
  }
  // Everything the child needs is made before the fork.
  std::vector<std::string> all{KTR_HARTDD_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = Environment(extraEnvironment);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out == To::Terminal ? slave : outPipe[1], 1);
    ::dup2(err == To::Terminal ? slave : errPipe[1], 2);
    for (int fd : {in, master, slave, outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
      if (fd > 2) ::close(fd);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  for (int fd : {slave, outPipe[1], errPipe[1]}) ::close(fd);
  // Read all three until each has ended; a run that hangs is killed after a generous time.
  struct Source {
    int fd;
    std::string* to;
  };
  std::vector<Source> open{{master, &r.terminal}, {outPipe[0], &r.out}, {errPipe[0], &r.err}};
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(clitest::kHungSeconds);
  while (!open.empty() && pid > 0) {
    std::vector<pollfd> fds;
    for (const auto& s : open) fds.push_back({s.fd, POLLIN, 0});
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ADD_FAILURE() << "hartdd hung";
      break;
    }
    if (::poll(fds.data(), fds.size(), 1000) <= 0) continue;
    for (std::size_t i = fds.size(); i-- > 0;) {
      if (fds[i].revents == 0) continue;
      if (!Drain(open[i].fd, *open[i].to)) {
        ::close(open[i].fd);
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  for (const auto& s : open) ::close(s.fd);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid) r.code = clitest::ExitStatus(status);
  return r;
}

class Colour : public CliTest {};

TEST_F(Colour, AnErrorIsRedOnATerminal) {
  const std::string file = NewDataSet();
  const Attached r = RunAttached({"get", file, "Tag"}, To::Terminal, To::Terminal);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.terminal.find(std::string(kRed) + "hartdd: no variable is named Tag"),
            std::string::npos)
      << r.terminal;
  EXPECT_NE(r.terminal.find(std::string("did you mean tag?") + kReset), std::string::npos)
      << r.terminal;
}

TEST_F(Colour, AReadOnlyMarkIsYellowOnATerminal) {
  const std::string file = NewDataSet();
  const Attached r = RunAttached({"tree", "--dataset", file}, To::Terminal, To::Terminal);
  EXPECT_EQ(r.code, 0) << r.terminal;
  EXPECT_NE(r.terminal.find(std::string(kYellow) + "(read-only)" + kReset), std::string::npos)
      << r.terminal;
}

TEST_F(Colour, NoColorTakesItAway) {
  const std::string file = NewDataSet();
  const Attached error =
      RunAttached({"get", file, "Tag"}, To::Terminal, To::Terminal, {"NO_COLOR=1"});
  EXPECT_EQ(error.code, 1);
  EXPECT_NE(error.terminal.find("hartdd: no variable is named Tag"), std::string::npos)
      << error.terminal;
  EXPECT_EQ(error.terminal.find('\033'), std::string::npos) << error.terminal;
  const Attached tree =
      RunAttached({"tree", "--dataset", file}, To::Terminal, To::Terminal, {"NO_COLOR=1"});
  EXPECT_NE(tree.terminal.find("(read-only)"), std::string::npos) << tree.terminal;
  EXPECT_EQ(tree.terminal.find('\033'), std::string::npos) << tree.terminal;
}

TEST_F(Colour, APipeNeverGetsIt) {
  const std::string file = NewDataSet();
  // The standard output a pipe, the standard error a terminal: only the terminal is coloured.
  const Attached tree =
      RunAttached({"tree", "--dataset", file, "--lang", "de"}, To::Pipe, To::Terminal);
  EXPECT_EQ(tree.code, 0);
  EXPECT_NE(tree.out.find("(nur lesbar)"), std::string::npos) << tree.out;
  EXPECT_EQ(tree.out.find('\033'), std::string::npos) << tree.out;
  const Attached error = RunAttached({"get", file, "Tag"}, To::Terminal, To::Pipe);
  EXPECT_EQ(error.code, 1);
  EXPECT_EQ(error.err.rfind("hartdd: no variable is named Tag", 0), 0u) << error.err;
  EXPECT_EQ(error.err.find('\033'), std::string::npos) << error.err;
}

TEST_F(Colour, ValuesADownloadWouldWriteAreGreenOnATerminalOnly) {
  const std::string file = NewDataSet();
  Ok({"set", file, "Out_Damping=2.5"});
  const std::string state = Path("state.json");
  const std::vector<std::string> dryRun{"download", file, "--device", "sim:" + state, "--dry-run"};
  const Attached terminal = RunAttached(dryRun, To::Terminal, To::Terminal);
  EXPECT_EQ(terminal.code, 0) << terminal.terminal;
  EXPECT_NE(terminal.terminal.find(std::string("Out_Damping  \"Filter time\"  ") + kGreen +
                                   "2.5 s" + kReset),
            std::string::npos)
      << terminal.terminal;
  const Attached pipe = RunAttached(dryRun, To::Pipe, To::Pipe);
  EXPECT_EQ(pipe.code, 0) << pipe.err;
  EXPECT_NE(pipe.out.find("Out_Damping  \"Filter time\"  2.5 s\n"), std::string::npos) << pipe.out;
  EXPECT_EQ(pipe.out.find('\033'), std::string::npos) << pipe.out;
}

}  // namespace
