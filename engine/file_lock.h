// The lock a data set or a transmitter state file is read, changed and written under, so two
// hartdd (command line or page) never lose each other's edits: an advisory lock on the file
// ".NAME.lock" beside it (beside the file a symbolic link leads to), waited for a bounded time.
// The lock file is removed when the lock is released; a waiter that then holds a lock on the
// removed file notices and takes the lock again on the file now there.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

namespace engine {

// The lock could not be had in time, or its file not be created.
class FileLockError : public std::runtime_error {
 public:
  FileLockError(const std::string& what, bool inUse) : std::runtime_error(what), inUse(inUse) {}
  bool inUse;  // another hartdd held it all the time waited
};

// How long hartdd waits for a file another hartdd works on: longer than a download over a slow
// line takes.
inline constexpr std::chrono::seconds kFileLockWait{30};

class FileLock {
 public:
  // Takes the lock for `path` (the file need not exist yet), waiting at most `wait`. Raises
  // FileLockError "PATH is in use by another hartdd (waited 30 s)" or "cannot lock PATH: ...".
  explicit FileLock(const std::string& path, std::chrono::milliseconds wait = kFileLockWait);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // The lock file: ".NAME.lock" in the folder of the file locked.
  static std::string LockPath(const std::string& path);

 private:
  std::string lockPath_;
  int fd_ = -1;
};

}  // namespace engine
