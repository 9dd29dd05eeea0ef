// Replacing a file so that a reader, or a crash, sees the old content or the new one, never a
// mix or an empty file: the text goes to a temporary file in the same folder, which is flushed
// and renamed over the old one.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace host {

// Writes `text` to `path`. The permissions of the file replaced are kept; a new file gets
// 0666 less the umask. The folder is flushed too, so the rename itself reaches the disk. On
// failure the file is as it was, no temporary file is left, and *why says what failed
// ("cannot write: No space left on device").
inline bool WriteFileAtomically(const std::string& path, const std::string& text,
                                std::string* why) {
  const auto slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string pattern = folder + "/." + name + ".tmp-XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  auto failed = [&](const std::string& what, int err) {
    if (why) *why = what + ": " + std::strerror(err);
    return false;
  };
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return failed("cannot create a temporary file in " + folder, errno);
  auto abandon = [&](const std::string& what, int err) {
    ::close(fd);
    ::unlink(temp.data());
    return failed(what, err);
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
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
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.data());
    return failed("cannot close", err);
  }
  if (::rename(temp.data(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.data());
    return failed("cannot replace", err);
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace host
