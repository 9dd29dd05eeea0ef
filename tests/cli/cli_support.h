// Running the built hartdd from tests: arguments in, exit code and both outputs back.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/fixture.h"

extern char** environ;

namespace clitest {

struct Result {
  int code = -1;
  std::string out;
  std::string err;
};

// A child's exit status as a shell gives it: its exit code, or 128 + N for a death by signal N.
inline int ExitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Ends a hartdd started in the background (SIGTERM, then waits for it) and gives its exit
// status; a second call gives the same status again.
inline int StopChild(pid_t& pid, int& exitStatus) {
  if (!pid) return exitStatus;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  pid = 0;
  exitStatus = ExitStatus(status);
  return exitStatus;
}

// Starts hartdd with `args` and the file actions given; its process id, 0 when it did not start.
inline pid_t SpawnHartdd(const std::vector<std::string>& args,
                         const posix_spawn_file_actions_t* actions) {
  std::vector<std::string> all{KTR_HARTDD_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// Starts hartdd with `args`, its outputs going to the files named; its process id, 0 when it
// could not be started.
inline pid_t StartHartdd(const std::vector<std::string>& args, const std::string& outPath,
                         const std::string& errPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  const pid_t pid = SpawnHartdd(args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// How long a run may take before it counts as hung and is killed (exit 128 + 9).
inline constexpr int kHungSeconds = 120;

// Runs hartdd with `args`, its outputs captured through files in `dir` (the standard output
// goes to `stdoutTo` instead when given).
inline Result Hartdd(const std::vector<std::string>& args, const std::string& dir,
                     const std::string& stdoutTo = {}) {
  const std::string outPath = stdoutTo.empty() ? dir + "/.stdout" : stdoutTo;
  const std::string errPath = dir + "/.stderr";
  Result r;
  if (const pid_t pid = StartHartdd(args, outPath, errPath)) {
    int status = 0;
    // A run that hangs is killed after a generous time, so the test fails instead of hanging.
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 20) {
      if (waited >= kHungSeconds * 1000) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      ::poll(nullptr, 0, 20);
    }
    r.code = ExitStatus(status);
  }
  if (stdoutTo.empty()) {
    r.out = testsupport::ReadFile(outPath);
    std::filesystem::remove(outPath);
  }
  r.err = testsupport::ReadFile(errPath);
  std::filesystem::remove(errPath);
  return r;
}

// `hartdd ARGS` in the background, what it prints on standard output read into `first` up to
// the end of its first line (waiting at most `waitMs` between reads); its pid, 0 when it could
// not be started.
inline pid_t SpawnReadingFirstLine(const std::vector<std::string>& args, std::string& first,
                                   int waitMs) {
  int fds[2];
  if (::pipe(fds) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const pid_t pid = SpawnHartdd(args, &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  while (pid && first.find('\n') == std::string::npos && ::poll(&p, 1, waitMs) > 0) {
    char buf[256];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    first.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  return pid;
}

// `hartdd device` in the background on a free loopback port, its transmitter state kept in
// `stateFile` (or started with other `options`); stopped (and the state saved) by Stop or the
// destructor.
class DeviceServer {
 public:
  // `options`: more options of `hartdd device` (--answer-delay MS).
  explicit DeviceServer(const std::string& stateFile, const std::vector<std::string>& options = {})
      : DeviceServer(WithState(stateFile, options)) {}
  // `hartdd device` with `options` only (--devices N, ...).
  explicit DeviceServer(const std::vector<std::string>& options) {
    std::vector<std::string> args{"device", "--listen", "127.0.0.1:0"};
    args.insert(args.end(), options.begin(), options.end());
    // The first line says where it listens.
    std::string line;
    pid_ = SpawnReadingFirstLine(args, line, 5000);
    const auto colon = line.rfind(':');
    if (line.rfind("listening on 127.0.0.1:", 0) == 0 && colon != std::string::npos) {
      port_ = std::stoi(line.substr(colon + 1));
    }
  }
  ~DeviceServer() { Stop(); }
  DeviceServer(const DeviceServer&) = delete;
  DeviceServer& operator=(const DeviceServer&) = delete;

  int port() const { return port_; }
  std::string address() const { return "hart-ip://127.0.0.1:" + std::to_string(port_); }
  // Stops the server; its exit code.
  int Stop() { return StopChild(pid_, exit_); }

 private:
  static std::vector<std::string> WithState(const std::string& stateFile,
                                            std::vector<std::string> options) {
    options.insert(options.begin(), {"--state", stateFile});
    return options;
  }
  pid_t pid_ = 0;
  int port_ = 0;
  int exit_ = -1;
};

// A test with a temporary folder of its own.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::MakeTempDir("hartdd-cli"); }
  void TearDown() override { testsupport::RemoveTree(dir_); }
  Result Run(const std::vector<std::string>& args) { return Hartdd(args, dir_); }
  // Runs and expects success; the standard output.
  std::string Ok(const std::vector<std::string>& args) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
  }
  nlohmann::ordered_json OkJson(const std::vector<std::string>& args) {
    return nlohmann::ordered_json::parse(Ok(args));
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // A data set in a consistent two-channel configuration: Pt100 on both sensors, degC, PV
  // from sensor 1, offline, not write-protected.
  std::string NewDataSet(const std::string& name = "set.json") {
    const std::string path = Path(name);
    testsupport::WriteFile(path, R"({"format": "hartdd-dataset", "version": 1,
      "device": {"manufacturer": "Brixmoor", "component": "QZVQMV_H11ca0102.dll"},
      "values": {}})");
    Ok({"dataset",
        "put",
        path,
        "__QZV__OnlineMode=0",
        "Channels=1",
        "QZVsingleStorage__Channels_LOCAL=1",
        "Function_Mode=1",
        "PV_Mode=0",
        "PV_Unit=32",
        "Sensortype_0=12",
        "Sensortype_1=12",
        "Sensor_Connection_0=1",
        "unit_0=32",
        "Unit_1=32",
        "rj_unit=32",
        "sensortype_0_old=12",
        "sensortype_1_old=12",
        "pv_mode_old=0",
        "pv_unit_old=32",
        "unit_0_old=32",
        "unit_1_old=32",
        "function_mode_old=1",
        "sensor_lower_limit=-200.0",
        "sensor_upper_limit=850.0",
        "sensor_minimum_span=10.0",
        "Out_Range_Low=0.0",
        "Out_Range_High=100.0",
        "Bias_0=0.0",
        "Value_0=21.5",
        "__QZVsingleStorage_KeyCode_Edit_offline=738",
        "__QZVsingleStorage_write_protect_offline=0",
        "write_protect=0",
        "tag=\"TT-101\"",
        "date=\"2024-01-01\""});
    return path;
  }
  std::string dir_;
};

}  // namespace clitest
