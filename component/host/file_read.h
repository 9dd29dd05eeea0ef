// Reading a file a user names (a data set, a transmitter state, the registry): only a regular
// file is read, and only up to a size limit far above what such a file holds, so a FIFO, a
// device such as /dev/zero or a huge file is refused at once instead of hanging or eating
// memory. The kind of file is checked before anything is read, without blocking.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace host {

// 16 MiB: real data sets and state files are a few kilobytes.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

// What a file is when it is not a regular one ("a FIFO", "a character device", ...).
inline std::string FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// "a FIFO, not a file" for what a regular file was expected to be.
inline std::string NotAFile(mode_t mode) {
  const std::string kind = FileKind(mode);
  return kind == "not a regular file" ? kind : kind + ", not a file";
}

enum class ReadStatus { kRead, kMissing, kRefused };

// Reads the regular file `path` (symbolic links followed) into *text. kMissing when there is
// no such file (*why says so), kRefused with *why for anything else that fails: "a FIFO, not a
// file", "larger than 16 MiB (20000000 bytes)", "cannot open: Permission denied".
inline ReadStatus ReadRegularFile(const std::string& path, std::string* text, std::string* why,
                                  std::size_t limit = kMaxFileBytes) {
  auto refuse = [&](const std::string& what) {
    *why = what;
    return ReadStatus::kRefused;
  };
  auto notRegular = [&](mode_t mode) { return refuse(NotAFile(mode)); };
  auto tooLarge = [&](std::size_t size) {
    return refuse("larger than " + std::to_string(limit >> 20) + " MiB (" + std::to_string(size) +
                  " bytes)");
  };
  // The kind first, by name: opening a device or a FIFO can block or have effects of its own.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    *why = std::string("cannot open: ") + std::strerror(err);
    return err == ENOENT ? ReadStatus::kMissing : ReadStatus::kRefused;
  }
  if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
  if (static_cast<std::size_t>(st.st_size) > limit) {
    return tooLarge(static_cast<std::size_t>(st.st_size));
  }
  // Then the file opened, without blocking should it have been replaced by a FIFO meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    *why = std::string("cannot open: ") + std::strerror(err);
    return err == ENOENT ? ReadStatus::kMissing : ReadStatus::kRefused;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) return refuse(std::string("cannot read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return refuse(std::string("cannot read: ") + std::strerror(errno));
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > limit) return tooLarge(out.size());  // it grew while being read
  }
  *text = std::move(out);
  return ReadStatus::kRead;
}

}  // namespace host
