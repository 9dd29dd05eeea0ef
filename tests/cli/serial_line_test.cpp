// hartdd through a pseudo-terminal as through a HART modem: `hartdd device --pty` puts the
// simulated transmitter (or a line of them) behind /dev/pts/N, and `--device serial:PATH`
// reaches it; a download and an upload, a scan of a line of three, the trace, the mistakes.
#include <gtest/gtest.h>

#include <regex>

#include "cli/transfer_fixture.h"

namespace {

using clitest::Transfer;
using Json = nlohmann::ordered_json;

// `hartdd device --pty` with `options` in the background; stopped by Stop or the destructor.
class PtyDevice {
 public:
  explicit PtyDevice(const std::vector<std::string>& options) {
    std::vector<std::string> args{"device", "--pty"};
    args.insert(args.end(), options.begin(), options.end());
    pid_ = clitest::SpawnReadingFirstLine(args, first_, 30000);
    const std::string prefix = "listening on serial:";
    if (first_.rfind(prefix, 0) == 0 && first_.find('\n') != std::string::npos) {
      path_ = first_.substr(prefix.size(), first_.find('\n') - prefix.size());
    }
  }
  ~PtyDevice() { Stop(); }
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;

  // What it printed first.
  const std::string& firstLine() const { return first_; }
  const std::string& path() const { return path_; }
  std::string address(const std::string& query = "") const { return "serial:" + path_ + query; }
  int Stop() { return clitest::StopChild(pid_, exit_); }

 private:
  pid_t pid_ = 0;
  std::string first_;
  std::string path_;
  int exit_ = -1;
};

using SerialLine = Transfer;

TEST_F(SerialLine, DownloadThenUploadThroughAPseudoTerminal) {
  const std::string state = State();
  const std::string file = Unlocked();
  Ok({"set", file, "tag=\"TT-SER\"", "Out_Damping=3.5"});
  PtyDevice device({"--line-rate", "0", "--state", state});
  EXPECT_TRUE(
      std::regex_match(device.firstLine(), std::regex("listening on serial:/dev/pts/[0-9]+\n")))
      << device.firstLine();
  ASSERT_FALSE(device.path().empty());

  // A reply timeout no stall of a loaded machine reaches: every answer is taken as such.
  const std::string patient = device.address("?timeout=5000");
  auto down = Run({"download", file, "--device", patient});
  ASSERT_EQ(down.code, 0) << down.err;
  EXPECT_NE(down.out.find("download done: "), std::string::npos) << down.out;

  const std::string back = Path("back.json");
  Json up = OkJson({"upload", back, "--device", patient, "--json"});
  EXPECT_EQ(up["ok"], true);
  EXPECT_GT(up["variables"].get<int>(), 90);
  Json got = OkJson({"get", back, "tag", "Out_Damping", "--json"});
  EXPECT_EQ(got, Json::parse(R"({"tag": "TT-SER", "Out_Damping": 3.5})"));
  EXPECT_EQ(device.Stop(), 0);
  EXPECT_EQ(Load(state)->Text("tag"), "TT-SER");
}

TEST_F(SerialLine, ScanFindsTheThreeTransmittersOfALine) {
  PtyDevice line({"--line-rate", "0", "--devices", "3"});
  ASSERT_FALSE(line.path().empty()) << line.firstLine();
  // Address 3 is silent: its reply timeout and retries, then the scan goes on.
  const Json found = OkJson(
      {"scan", "--device", line.address("?timeout=2000&retries=1"), "--range", "0-3", "--json"});
  ASSERT_TRUE(found.is_array());
  ASSERT_EQ(found.size(), 3u) << found.dump();
  const char* tags[] = {"KTR520", "KTR-01", "KTR-02"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(found[i]["address"], i);
    EXPECT_EQ(found[i]["device_id"], i + 1);
    EXPECT_EQ(found[i]["tag"], tags[i]);
  }
}

TEST_F(SerialLine, TheTraceShowsTheDataLinkAndTheErrorItsRetries) {
  PtyDevice line({"--line-rate", "0"});
  ASSERT_FALSE(line.path().empty()) << line.firstLine();
  auto r = Run({"scan", "--device", line.address("?trace=1&retries=1&timeout=100"), "--range",
                "0-1", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out).size(), 1u);
  const std::string where = "trace: " + line.address() + ": ";
  EXPECT_NE(r.err.find(where + "> command 0 to 80, 5 preambles"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(where + "< answer after "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(where + "no answer within 100 ms (reply timeout); retry 1 of 1"),
            std::string::npos)
      << r.err;
}

TEST_F(SerialLine, MistakesAreClearErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"scan", "--device", "serial:/dev/no-such-port"},
       "serial:/dev/no-such-port: cannot open the port"},
      {{"scan", "--device", "serial:/dev/null"}, "serial:/dev/null: not a serial port"},
      {{"scan", "--device", "serial:/dev/ttyS0?parity=even"}, "unknown option \"parity\""},
      {{"device", "--pty", "--listen", "127.0.0.1:0"}, "--listen"},
      {{"device", "--pty", "--line-rate", "-1"}, "--line-rate"},
  };
  for (const auto& c : cases) {
    const auto r = Run(c.args);
    EXPECT_NE(r.code, 0) << c.args.back();
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

}  // namespace
