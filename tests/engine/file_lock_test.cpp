// The lock a data set is changed under: one holder at a time, a bounded wait with a clear
// refusal, the lock file beside the file a link leads to, and gone once released.
#include "engine/file_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::FileLock;
using engine::FileLockError;
using namespace std::chrono_literals;

class Lock : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder, removed afterwards.
  void SetUp() override { dir_ = testsupport::MakeTempDir("hartdd-lock"); }
  void TearDown() override { testsupport::RemoveTree(dir_); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(Lock, OneHolderAtATimeAndAWaitThatEnds) {
  const std::string file = Path("set.json");
  // Held in an optional so the first lock can be released partway through with reset().
  std::optional<FileLock> first(std::in_place, file);
  // The lock file sits beside the data set under a hidden name: "." + name + ".lock".
  EXPECT_TRUE(fs::exists(Path(".set.json.lock")));
  try {
    // A second lock waits 200 ms and is refused as in use; the message quotes how long it waited.
    FileLock second(file, 200ms);
    ADD_FAILURE() << "a second lock was granted";
  } catch (const FileLockError& e) {
    EXPECT_TRUE(e.inUse);
    EXPECT_EQ(std::string(e.what()),
              file + " is in use by another hartdd (waited 200 ms); try again when it is done");
  }
  first.reset();
  // Releasing the lock deletes its file.
  EXPECT_FALSE(fs::exists(Path(".set.json.lock"))) << "the lock file outlives its lock";
  FileLock again(file, 200ms);
  EXPECT_TRUE(fs::exists(Path(".set.json.lock")));
}

TEST_F(Lock, ALinkAndItsTargetShareOneLock) {
  fs::create_directory(Path("real"));
  testsupport::WriteFile(Path("real/set.json"), "{}");
  // The link's relative target is resolved from the link's own folder.
  fs::create_symlink("real/set.json", Path("link.json"));
  // The lock path follows the link to the target's folder, so both names map to one lock file.
  EXPECT_EQ(FileLock::LockPath(Path("link.json")), Path("real/.set.json.lock"));
  FileLock held(Path("real/set.json"));
  EXPECT_THROW(FileLock(Path("link.json"), 100ms), FileLockError);
}

TEST_F(Lock, AFolderThatCannotHoldTheLockFileIsRefused) {
  try {
    // A folder that does not exist gives a refusal with inUse false and "cannot lock" in its
    // message, which tells it apart from a busy lock.
    FileLock lock(Path("missing/set.json"), 100ms);
    ADD_FAILURE() << "locked in a missing folder";
  } catch (const FileLockError& e) {
    EXPECT_FALSE(e.inUse);
    EXPECT_NE(std::string(e.what()).find("cannot lock"), std::string::npos) << e.what();
  }
}

}  // namespace
