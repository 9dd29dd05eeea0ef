#include "link/pty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/frame_link.h"
#include "link/line_timing.h"

namespace hartlink {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

PtyLine::PtyLine(std::shared_ptr<hart::FieldDevice> device, PtyLineOptions options)
    : device_(std::move(device)), options_(options) {
  if (!device_) throw LinkError("pseudo-terminal line: no device");
  auto fail = [&](const std::string& what) {
    const std::string why = std::strerror(errno);
    for (int fd : {master_, slave_, wakeRead_, wakeWrite_}) {
      if (fd >= 0) ::close(fd);
    }
    throw LinkError("pseudo-terminal line: " + what + ": " + why);
  };
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("cannot open a pseudo-terminal");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) fail("cannot unlock it");
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) fail("no name for it");
  path_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) fail("cannot open " + path_);
  // Raw bytes both ways: no echo, no line editing, nothing translated.
  termios t{};
  if (::tcgetattr(slave_, &t) != 0) fail("cannot read its settings");
  ::cfmakeraw(&t);
  if (::tcsetattr(slave_, TCSANOW, &t) != 0) fail("cannot make it raw");
  const int flags = ::fcntl(master_, F_GETFL);
  if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) fail("cannot set it up");
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) fail("no pipe");
  wakeRead_ = pipe[0];
  wakeWrite_ = pipe[1];
  lineFree_ = Clock::now();
  thread_ = std::thread([this] { Serve(); });
}

PtyLine::~PtyLine() { Stop(); }

void PtyLine::Stop() {
  if (!stopping_.exchange(true) && wakeWrite_ >= 0) {
    const char c = 0;
    [[maybe_unused]] const auto n = ::write(wakeWrite_, &c, 1);
  }
  if (thread_.joinable()) thread_.join();
  for (int* fd : {&master_, &slave_, &wakeRead_, &wakeWrite_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

bool PtyLine::WaitUntil(Clock::time_point when) {
  for (;;) {
    if (stopping_) return false;
    const auto now = Clock::now();
    if (now >= when) return true;
    pollfd p{wakeRead_, POLLIN, 0};
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(when - now).count();
    ::poll(&p, 1, static_cast<int>((us + 999) / 1000));
  }
}

void PtyLine::Serve() {
  std::uint8_t buffer[512];
  std::vector<hart::ReceivedFrame> heard;
  const auto character = LineTime(1, options_.bitRate);
  while (!stopping_) {
    pollfd p[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    // A frame under way that stops coming for a while is cut short, as on a line.
    const bool inFrame = receiver_.InFrame();
    const int rc = ::poll(p, 2, inFrame ? 500 : -1);
    if (stopping_) return;
    if (rc == 0) {
      receiver_.Gap(heard);
      for (const auto& f : heard) Answer(f, Clock::now());
      heard.clear();
      continue;
    }
    if (rc < 0 || !(p[0].revents & POLLIN)) {
      if (rc < 0 && errno != EINTR) return;
      // A hang-up cannot come while this side holds the terminal open; wait all the same.
      if (p[0].revents & (POLLHUP | POLLERR))
        WaitUntil(Clock::now() + std::chrono::milliseconds(50));
      continue;
    }
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) continue;
    // The bytes came all at once; on the line they follow each other from the moment the
    // line was free, one character time each.
    const auto now = Clock::now();
    auto onLine = std::max(now, lineFree_);
    for (ssize_t i = 0; i < n && !stopping_; ++i) {
      onLine += character;
      receiver_.Feed(&buffer[i], 1, heard);
      for (const auto& f : heard) Answer(f, onLine);
      if (!heard.empty()) onLine = std::max(onLine, lineFree_);
      heard.clear();
    }
    lineFree_ = std::max(lineFree_, onLine);
  }
}

void PtyLine::Answer(const hart::ReceivedFrame& request, Clock::time_point heardAt) {
  // A garbled request that arrived whole is still passed on: the device answers it with a
  // communication error when it was meant for it.
  if (request.bytes.empty() || (request.bytes.front() & hart::kFrameTypeMask) != hart::kStx) {
    return;
  }
  const hart::LineReply reply = device_->HandleOnLine(request.bytes);
  if (reply.frame.empty()) return;
  hart::Bytes wire(reply.preambles, 0xFF);
  wire.insert(wire.end(), reply.frame.begin(), reply.frame.end());
  ++answered_;
  if (options_.bitRate <= 0) {
    [[maybe_unused]] const auto n = ::write(master_, wire.data(), wire.size());
    return;
  }
  const auto character = LineTime(1, options_.bitRate);
  auto at = heardAt + options_.turnaround;
  for (std::uint8_t b : wire) {
    at += character;
    // Each character is handed over once it has wholly arrived.
    if (!WaitUntil(at)) return;
    // A master that does not read loses the answer, as on the line.
    if (::write(master_, &b, 1) != 1 && errno != EAGAIN) return;
  }
  lineFree_ = at;
}

}  // namespace hartlink
