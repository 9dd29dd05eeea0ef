// Replacing a file so that a reader, or a crash, sees the old content or the new one, never a
// mix or an empty file: the text goes to a temporary file in the same folder, which is flushed
// and renamed over the old one.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace host {

// `path` with the symbolic links it names followed, as far as they lead (at most 40): the file
// a write to `path` is meant for. A path that is no link, or leads nowhere yet, is the path.
inline std::string ResolvedPath(const std::string& path) {
  std::string p = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(p.c_str(), buffer.data(), buffer.size());
    if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) return p;
    const std::string target(buffer.data(), static_cast<std::size_t>(n));
    const auto slash = p.rfind('/');
    p = target.front() == '/' || slash == std::string::npos ? target
                                                            : p.substr(0, slash + 1) + target;
  }
  return p;
}

// A temporary file of a save left behind ("." NAME ".tmp-" and six letters or digits) is older
// than this and no longer locked by its writer: the writer was killed.
inline constexpr int kStaleTemporarySeconds = 10;

// Removes the temporary files of saves of `name` in `folder` that their writers left: a writer
// holds an advisory lock on its temporary file until it is renamed, so one that can be locked
// and is not brand new belongs to no one.
inline void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
  const std::string prefix = "." + name + ".tmp-";
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dfd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entryName = entry->d_name;
    if (entryName.size() != prefix.size() + 6 || entryName.compare(0, prefix.size(), prefix) != 0 ||
        entryName.find_first_not_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", prefix.size()) !=
            std::string::npos) {
      continue;
    }
    const int fd = ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_mtime + kStaleTemporarySeconds < std::time(nullptr) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlinkat(dfd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// Writes `text` to `path`; when `path` is a symbolic link, to the file it leads to (the link
// stays). A file no one may write (no write permission bit at all, as `chmod a-w` leaves it)
// is refused even where permissions do not stop the user. The permissions of the file
// replaced are kept; a new file gets 0666 less the umask. The folder is flushed too, so the
// rename itself reaches the disk. Temporary files that earlier saves of this file left when
// killed are removed. On failure the file is as it was, no temporary file is left, and *why
// says what failed ("cannot write: No space left on device").
inline bool WriteFileAtomically(const std::string& path, const std::string& text,
                                std::string* why) {
  const std::string target = ResolvedPath(path);
  const auto slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  auto failed = [&](const std::string& what, int err) {
    if (why) *why = what + (err ? std::string(": ") + std::strerror(err) : std::string());
    return false;
  };
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISREG(st.st_mode)) {
    if ((st.st_mode & 0222) == 0) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
      return failed(
          std::string("read-only (mode ") + mode + "); make it writable (chmod u+w) to change it",
          0);
    }
    if (::access(target.c_str(), W_OK) != 0) return failed("cannot write", errno);
  }
  RemoveStaleTemporaries(folder, name);
  const std::string pattern = folder + "/." + name + ".tmp-XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return failed("cannot create a temporary file in " + folder, errno);
  // Held until the rename: a save running is never taken for one that was killed.
  ::flock(fd, LOCK_EX | LOCK_NB);
  auto abandon = [&](const std::string& what, int err) {
    ::unlink(temp.data());
    ::close(fd);
    return failed(what, err);
  };
  if (exists) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("cannot write", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return abandon("cannot flush", errno);
  if (::rename(temp.data(), target.c_str()) != 0) return abandon("cannot replace", errno);
  ::close(fd);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace host
