// Nothing a user keeps in files is lost or corrupted by hartdd: two writers of one data set or
// one transmitter state keep both edits, a refused edit and an edit that changes nothing leave
// the file as it was, a save writes through a symbolic link, keeps the file's permissions,
// refuses a read-only file and clears what a killed save left, and a failed write to the
// standard output fails the run.
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "device/ktr520.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// hartdd started in the background, its outputs going to files; Wait() gives its exit code.
class Background {
 public:
  Background(const std::vector<std::string>& args, const std::string& out, const std::string& err)
      : pid_(clitest::StartHartdd(args, out, err)), err_(err) {}
  int Wait() {
    int status = 0;
    if (pid_ == 0 || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Err() const { return testsupport::ReadFile(err_); }
  ~Background() { Wait(); }

 private:
  pid_t pid_ = 0;
  std::string err_;
};

class FileSafety : public clitest::CliTest {
 protected:
  // A factory data set released for offline edits with the key code 738.
  std::string Unlocked(const std::string& name) {
    const std::string file = Path(name);
    Ok({"dataset", "new", file});
    Ok({"set", file, "__QZVsingleStorage_KeyCode_Edit_offline=738"});
    return file;
  }
  // Two hartdd at once; both must succeed.
  void BothAtOnce(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    Background first(a, Path("a.out"), Path("a.err"));
    Background second(b, Path("b.out"), Path("b.err"));
    EXPECT_EQ(first.Wait(), 0) << first.Err();
    EXPECT_EQ(second.Wait(), 0) << second.Err();
  }
  static ino_t Inode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
};

TEST_F(FileSafety, TwoWritersOfOneDataSetKeepBothEdits) {
  const std::string file = Unlocked("set.json");
  for (int round = 1; round <= 15; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string tag = "T" + std::to_string(round);
    BothAtOnce({"set", file, "tag=\"" + tag + "\""},
               {"set", file, "Out_Damping=" + std::to_string(round)});
    const Json got = OkJson({"get", file, "tag", "Out_Damping", "--json"});
    EXPECT_EQ(got["tag"], tag);
    EXPECT_EQ(got["Out_Damping"], round);
  }
  // The lock files are gone with their locks.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".lock"), std::string::npos) << entry.path();
  }
}

TEST_F(FileSafety, TwoOnlineWritersOfOneTransmitterStateKeepBothEdits) {
  const std::string state = Path("state.json");
  const std::string a = Path("a.json"), b = Path("b.json");
  Ok({"dataset", "new", a});
  Ok({"dataset", "new", b});
  // The transmitter unlocked, and both data sets knowing it.
  Ok({"set", a, "KeyCode_Edit=738", "--device", "sim:" + state});
  Ok({"set", b, "KeyCode_Edit=738", "--device", "sim:" + state});
  for (int round = 1; round <= 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string tag = "T" + std::to_string(round);
    BothAtOnce({"set", a, "tag=\"" + tag + "\"", "--device", "sim:" + state},
               {"set", b, "Out_Damping=" + std::to_string(round), "--device", "sim:" + state});
    device::Ktr520 transmitter;
    transmitter.LoadState(testsupport::ReadFile(state));
    EXPECT_EQ(transmitter.Text("tag"), tag);
    EXPECT_EQ(transmitter.Number("Out_Damping"), round);
  }
}

TEST_F(FileSafety, RefusedEditsAndEditsThatChangeNothingLeaveTheFileAsItWas) {
  const std::string file = Unlocked("set.json");
  const std::string text = testsupport::ReadFile(file);
  struct Case {
    std::string what;
    std::vector<std::string> args;
    int code;
  };
  const std::vector<Case> cases = {
      {"refused offline", {"set", file, "Out_Damping=1000"}, 1},
      // The factory transmitter is write-protected: it answers response code 7.
      {"refused by the device", {"set", file, "tag=\"B\"", "--device", "sim"}, 1},
      {"refused after one taken", {"set", file, "Out_Damping=1", "Out_Damping=1000"}, 1},
      {"-0 for 0", {"set", file, "Bias_0=-0.0"}, 0},
      {"the value it holds", {"set", file, "Out_Damping=0"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ino_t inode = Inode(file);
    const auto r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(testsupport::ReadFile(file), text);
    EXPECT_EQ(Inode(file), inode) << "the file was written again";
    if (c.code == 0) {
      EXPECT_EQ(r.out, "no value changed\n");
    }
    EXPECT_EQ(r.out.find("response_code"), std::string::npos) << r.out;
  }
}

TEST_F(FileSafety, SavesWriteThroughLinksKeepModesAndRefuseReadOnlyFiles) {
  const std::string real = Unlocked("real.json");
  const std::string link = Path("link.json");
  fs::create_symlink("real.json", link);
  ::chmod(real.c_str(), 0640);
  Ok({"set", link, "tag=\"LINKED\""});
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(OkJson({"get", real, "tag", "--json"})["tag"], "LINKED");
  EXPECT_EQ(Mode(real), 0640u);

  const std::string readOnly = Unlocked("read-only.json");
  ::chmod(readOnly.c_str(), 0444);
  const std::string text = testsupport::ReadFile(readOnly);
  for (const std::string& path : {readOnly, Path("to-read-only.json")}) {
    if (path != readOnly) fs::create_symlink("read-only.json", path);
    const auto r = Run({"set", path, "tag=\"NEW\""});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("read-only.json: read-only (mode 0444)"), std::string::npos) << r.err;
    EXPECT_EQ(testsupport::ReadFile(readOnly), text);
    EXPECT_EQ(Mode(readOnly), 0444u);
  }
}

TEST_F(FileSafety, ASaveRemovesOnlyTheTemporaryFilesKilledSavesLeft) {
  const std::string file = Unlocked("set.json");
  auto temporary = [&](const std::string& name, bool old) {
    const std::string path = Path(name);
    testsupport::WriteFile(path, "{\"half\": ");
    if (old) {
      const timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
      ::utimes(path.c_str(), hourAgo);
    }
    return path;
  };
  const std::string killed = temporary(".set.json.tmp-Ab3xYz", true);
  const std::string killedToo = temporary(".set.json.tmp-000000", true);
  // A save still running holds a lock on its temporary file.
  const std::string running = temporary(".set.json.tmp-Run123", true);
  const int held = ::open(running.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::vector<std::string> kept = {
      running,
      temporary(".set.json.tmp-New123", false),   // too fresh to tell
      temporary(".other.json.tmp-Ab3xYz", true),  // another file's
      temporary(".set.json.tmp-Ab3xY", true),     // not of its naming
      temporary("set.json.tmp-Ab3xYz", true),
  };
  Ok({"set", file, "tag=\"AFTER\""});
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_FALSE(fs::exists(killedToo));
  for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  ::close(held);
}

TEST_F(FileSafety, AFailedWriteToTheStandardOutputFailsTheRun) {
  const std::string file = Unlocked("set.json");
  const std::vector<std::vector<std::string>> runs = {
      {"describe", "--all"},
      {"get", file, "tag", "--json"},
      {"items"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args.front());
    const auto r = clitest::Hartdd(args, dir_, "/dev/full");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "hartdd: cannot write standard output: No space left on device\n");
  }
}

}  // namespace
