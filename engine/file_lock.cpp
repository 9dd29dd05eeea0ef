#include "engine/file_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/atomic_file.h"

namespace engine {

std::string FileLock::LockPath(const std::string& path) {
  const std::string target = host::ResolvedPath(path);
  const auto slash = target.rfind('/');
  if (slash == std::string::npos) return "." + target + ".lock";
  return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".lock";
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait)
    : lockPath_(LockPath(path)) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + wait;
  int pause = 5;  // ms, doubled up to 100 while waiting
  for (;;) {
    fd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      throw FileLockError("cannot lock " + path + ": " + lockPath_ + ": " + std::strerror(errno),
                          false);
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      // The holder before may have removed the file between our open and our lock: the lock
      // counts only on the file that is there now.
      struct stat held {
      }, there{};
      if (::fstat(fd_, &held) == 0 && ::lstat(lockPath_.c_str(), &there) == 0 &&
          held.st_dev == there.st_dev && held.st_ino == there.st_ino) {
        return;
      }
      ::close(fd_);
      fd_ = -1;
      continue;
    }
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err != EWOULDBLOCK && err != EINTR) {
      throw FileLockError("cannot lock " + path + ": " + std::strerror(err), false);
    }
    if (Clock::now() >= deadline) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
      throw FileLockError(path + " is in use by another hartdd (waited " +
                              (seconds > 0 ? std::to_string(seconds) + " s"
                                           : std::to_string(wait.count()) + " ms") +
                              "); try again when it is done",
                          true);
    }
    ::poll(nullptr, 0, pause);
    pause = std::min(pause * 2, 100);
  }
}

FileLock::FileLock(FileLock&& other) noexcept
    : lockPath_(std::move(other.lockPath_)), fd_(other.fd_) {
  other.fd_ = -1;
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  // Removed while still held, so whoever takes the lock next sees it gone and starts over.
  ::unlink(lockPath_.c_str());
  ::close(fd_);
}

}  // namespace engine
