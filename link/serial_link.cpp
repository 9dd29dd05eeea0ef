/*
 * Drives a HART master over a serial port. The constructor opens, locks and sets up the port, and
 * Exchange sends one request at a time under the link's mutex. Each attempt flushes what the port
 * already holds, resets the frame receiver, and writes the preambles and frame through Send. It
 * then hands the reply window to Await, which feeds what arrives to the receiver and sorts each
 * frame with Judge. A missing or garbled answer is retried after RetryWait until the retries run
 * out, and then NoReply is raised. Answers to commands 0, 11 and 21 let Learn record the preambles
 * each device asks for, and later requests use them.
 */
#include "link/serial_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace hartlink {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The master's wait before it takes the line again after a failed exchange (RT1: 33 bit times
// for the primary master, 41 for the secondary, so the two never collide).
milliseconds RetryWait(bool primary) {
  // For the primary master, 33 bits at 1200 bit/s is 27500 µs, rounded up to 28 ms. For the
  // secondary, 41 bits is about 34167 µs, rounded up to 35 ms.
  const int bits = primary ? 33 : 41;
  return std::max(milliseconds(1), std::chrono::ceil<milliseconds>(
                                       std::chrono::microseconds(bits * 1000000LL / kHartBitRate)));
}

// Writes upper-case hex pairs separated by spaces for the trace: {0x02, 0x80} gives "02 80", and
// empty input gives an empty string.
std::string Hex(const hart::Bytes& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (auto b : bytes) {
    if (!s.empty()) s += ' ';
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// Keeps only the kAddressMask bits of the first byte, so a device keys the same preamble entry
// whatever else that byte carries.
hart::Bytes AddressKey(hart::Bytes address) {
  if (!address.empty()) address[0] &= hart::kAddressMask;
  return address;
}

// A broadcast is a long-form frame whose address is all zero once its first byte is masked; a
// short-form frame never counts.
bool IsBroadcast(const hart::Frame& f) {
  if (!f.IsLong()) return false;
  return (f.address[0] & hart::kAddressMask) == 0 &&
         std::all_of(f.address.begin() + 1, f.address.end(), [](auto b) { return b == 0; });
}

constexpr std::uint8_t kBurstFrameType = 0x01;

// The slave side of a pseudo-terminal (Unix 98: majors 136 to 143).
bool IsPseudoTerminal(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
         major(st.st_rdev) <= 143;
}

}  // namespace

// Splits at the first '?' into the path and a query of key=value pairs joined by '&'. A later key
// overwrites an earlier one, and an unknown key or bad value raises LinkError quoting the accepted
// form.
SerialOptions ParseSerialAddress(const std::string& address) {
  const std::string scheme = "serial:";
  auto bad = [&](const std::string& why) {
    return LinkError("\"" + address + "\": " + why + " (" + kSerialAddressForm + ")");
  };
  if (address.rfind(scheme, 0) != 0) throw bad("not a serial address");
  SerialOptions o;
  const std::string rest = address.substr(scheme.size());
  const auto question = rest.find('?');
  o.path = rest.substr(0, question);
  if (o.path.empty()) throw bad("no serial port");
  if (question == std::string::npos) return o;
  std::string query = rest.substr(question + 1);
  std::size_t from = 0;
  // The loop runs once more at from == size, so the text after the last '&' is always seen; empty
  // pairs are skipped. For "retries=2" the single pair is the whole query, and from then moves
  // past the end.
  while (from <= query.size()) {
    const auto amp = query.find('&', from);
    const std::string pair = query.substr(from, amp == std::string::npos ? amp : amp - from);
    from = amp == std::string::npos ? query.size() + 1 : amp + 1;
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    const std::string key = pair.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
    auto number = [&](long low, long high) {
      // Allowing at most six digits means std::stol cannot overflow before the range check; signs,
      // spaces and empty values are refused.
      if (value.empty() || value.size() > 6 ||
          value.find_first_not_of("0123456789") != std::string::npos || std::stol(value) < low ||
          std::stol(value) > high) {
        throw bad(key + "=" + value + " is not a number from " + std::to_string(low) + " to " +
                  std::to_string(high));
      }
      return std::stol(value);
    };
    auto flag = [&] {
      if (value != "0" && value != "1") throw bad(key + "=" + value + " is not 0 or 1");
      return value == "1";
    };
    if (key == "rts") {
      o.rtsKeying = flag();
    } else if (key == "master") {
      if (value != "primary" && value != "secondary") {
        throw bad("master=" + value + " is not primary or secondary");
      }
      o.primaryMaster = value == "primary";
    } else if (key == "timeout") {
      o.replyTimeout = milliseconds(number(10, 60000));
    } else if (key == "retries") {
      o.retries = static_cast<int>(number(0, 3));
    } else if (key == "trace") {
      if (flag()) o.trace = [](const std::string&) {};  // the caller puts its own sink here
    } else {
      throw bad("unknown option \"" + key + "\"");
    }
  }
  return o;
}

// The checks run in a fixed order, and a frame is classed by the first one it fails: garbled
// reception or an unparsable frame, then a request, a burst frame, a frame that is not an ACK, the
// other master's answer, another device, another command, and last an answer too short for its two
// status bytes.
Heard Judge(const hart::Frame& request, const hart::ReceivedFrame& frame, std::string* why) {
  auto say = [&](Heard h, const std::string& text) {
    if (why) *why = text;
    return h;
  };
  if (frame.kind == hart::ReceivedFrame::Kind::kGarbled) return say(Heard::kGarbled, frame.why);
  std::string error;
  const auto f = hart::ParseFrame(frame.bytes, &error);
  if (!f) return say(Heard::kGarbled, error);
  if (f->FrameType() == hart::kStx) {
    return say(Heard::kIgnored, "a request (this master's echo or another master's)");
  }
  if (f->FrameType() == kBurstFrameType || (f->address[0] & hart::kBurstBit)) {
    return say(Heard::kIgnored, "a burst frame");
  }
  if (f->FrameType() != hart::kAck) return say(Heard::kIgnored, "a frame of another type");
  const bool primary = (request.address[0] & hart::kPrimaryMasterBit) != 0;
  if (((f->address[0] & hart::kPrimaryMasterBit) != 0) != primary) {
    return say(Heard::kIgnored, "an answer to the other master");
  }
  // For a broadcast request or command 11, an answer from any device is accepted if its address
  // has the same short or long form; otherwise the addresses must name the same device.
  const bool addressed =
      f->IsLong() == request.IsLong() && (IsBroadcast(request) || request.command == 11 ||
                                          hart::SameDevice(f->address, request.address));
  if (!addressed) return say(Heard::kIgnored, "an answer from another device");
  if (f->command != request.command) {
    return say(Heard::kIgnored, "an answer to command " + std::to_string(f->command));
  }
  // A short answer counts as garbled rather than ignored, so Exchange retries it.
  if (f->body.size() < 2) return say(Heard::kGarbled, "an answer without its status bytes");
  return say(Heard::kAnswer, "");
}

// Exchange uses this only to add a warning to the retry trace; the retry happens either way.
bool OnlyReads(std::uint8_t command) {
  switch (command) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 20:
    case 21:
    case 33:
    case 48:
    case 50:
    case 54:
      return true;
    default:
      return false;
  }
}

SerialLink::SerialLink(SerialOptions options)
    : options_(std::move(options)), where_("serial:" + options_.path) {
  // The port is opened non-blocking so reads and writes never block; Send and Await wait with poll
  // under their own deadlines instead.
  fd_ = ::open(options_.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    const int e = errno;
    std::string why = std::strerror(e);
    if (e == EACCES) why += " (is the user in the group dialout?)";
    throw LinkError(where_ + ": cannot open the port: " + why);
  }
  // The destructor does not run when the constructor throws, so the descriptor is closed here
  // before raising.
  auto give_up = [&](const std::string& why) {
    ::close(fd_);
    fd_ = -1;
    throw LinkError(where_ + ": " + why);
  };
  if (!::isatty(fd_)) give_up("not a serial port");
  // With LOCK_NB, a lock held elsewhere fails at once with EWOULDBLOCK instead of waiting.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    give_up(errno == EWOULDBLOCK ? "the port is in use by another program"
                                 : std::string("cannot lock the port: ") + std::strerror(errno));
  }
  termios t{};
  if (::tcgetattr(fd_, &t) != 0)
    give_up(std::string("cannot read its settings: ") + std::strerror(errno));
  ::cfmakeraw(&t);
  ::cfsetispeed(&t, B1200);
  ::cfsetospeed(&t, B1200);
  // CSIZE is cleared before CS8 is set, CSTOPB is cleared for one stop bit, and CRTSCTS is cleared
  // so hardware flow control cannot hold the output.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | PARENB | PARODD | CLOCAL | CREAD;
  // A character with a parity error is read as 0: the frame's checksum then fails.
  t.c_iflag |= INPCK;
  // With VMIN and VTIME at 0, read returns at once with whatever is buffered, possibly nothing.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
    // The first error is kept so the message says why the 8O1 setting failed, not why the second
    // attempt did.
    const int e = errno;
    // A pseudo-terminal (a simulated line) carries no parity bit and may refuse one.
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    if (!IsPseudoTerminal(fd_) || ::tcsetattr(fd_, TCSANOW, &t) != 0) {
      give_up(std::string("cannot set 1200 bit/s 8O1: ") + std::strerror(e));
    }
  }
  // RTS is dropped at once so the carrier stays off until Send raises it.
  if (options_.rtsKeying) {
    int rts = TIOCM_RTS;
    if (::ioctl(fd_, TIOCMBIC, &rts) != 0) {
      give_up(std::string("cannot key the carrier by RTS: ") + std::strerror(errno));
    }
  }
  Trace("opened at 1200 bit/s 8O1, " +
        std::string(options_.primaryMaster ? "primary" : "secondary") + " master, reply timeout " +
        std::to_string(options_.replyTimeout.count()) + " ms, " + std::to_string(options_.retries) +
        " retries" + (options_.rtsKeying ? ", carrier keyed by RTS" : ""));
}

SerialLink::~SerialLink() {
  if (fd_ >= 0) ::close(fd_);
}

void SerialLink::Trace(const std::string& line) const {
  if (options_.trace) options_.trace(where_ + ": " + line);
}

void SerialLink::Fail(const std::string& why) const { throw LinkError(where_ + ": " + why); }

// Exchange updates the counters under the same mutex, so this copy is a consistent snapshot.
LineStatistics SerialLink::Statistics() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

// Looks the address up with its first byte masked; an address never learned gets
// kDefaultPreambles.
std::size_t SerialLink::RequestPreambles(const hart::Bytes& address) const {
  const auto found = preambles_.find(AddressKey(address));
  return found == preambles_.end() ? hart::kDefaultPreambles : found->second;
}

void SerialLink::Send(const hart::Bytes& wire) {
  if (options_.rtsKeying) {
    int rts = TIOCM_RTS;
    if (::ioctl(fd_, TIOCMBIS, &rts) != 0) {
      Fail(std::string("cannot key the carrier by RTS: ") + std::strerror(errno));
    }
  }
  // Generous: the port takes the bytes into its buffer long before they are on the line.
  const auto deadline = Clock::now() + LineTime(wire.size()) + milliseconds(2000);
  // Because the port is non-blocking, a short write or EAGAIN waits for POLLOUT and tries again
  // until the deadline. For example, 15 characters give about 137.5 ms of line time plus the 2000
  // ms margin.
  std::size_t sent = 0;
  while (sent < wire.size()) {
    const ssize_t n = ::write(fd_, wire.data() + sent, wire.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      Fail(std::string("cannot send: ") + std::strerror(errno));
    }
    // Rounding up means that a fraction of a millisecond still left polls once more instead of
    // failing early.
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) Fail("cannot send: the port takes no more bytes");
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
  if (options_.rtsKeying) {
    // The carrier stays on until the last character has left the port.
    ::tcdrain(fd_);
    int rts = TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &rts);
  }
}

// Returns answered with the frame's bytes and preambles, or not answered with why set to the last
// garbled reason or to the reply timeout.
SerialLink::Outcome SerialLink::Await(const hart::Frame& request, std::size_t requestCharacters) {
  Outcome out;
  // For 20 request characters, the first deadline is 183.3 ms of line time plus the default 300 ms
  // reply timeout after start.
  const auto start = Clock::now();
  // The answer must begin within the reply timeout once the request is on the line; while
  // bytes keep coming it has as long again after each, but never past the longest answer.
  auto deadline = start + LineTime(requestCharacters) + options_.replyTimeout;
  // The cap allows twice the longest possible answer plus one more reply timeout beyond the first
  // deadline, so a line that keeps carrying bytes cannot hold the master indefinitely.
  const auto latest = deadline + LineTime(2 * (hart::kMaxPreambles + hart::kMaxFrameLength)) +
                      options_.replyTimeout;
  // Quiet this long after a garbled answer, the line has nothing more to say.
  const auto settle = std::max<std::chrono::microseconds>(LineTime(4), RetryWait(false));
  std::vector<hart::ReceivedFrame> heard;
  // Walks the frames the receiver completed. The first answer is moved out and ends the search,
  // and frames after it are not looked at. Each garbled frame sets garbled and overwrites why, so
  // the last one is the one reported. Clearing heard keeps any frame from being judged twice.
  auto judge = [&]() {
    for (auto& f : heard) {
      std::string why;
      switch (Judge(request, f, &why)) {
        case Heard::kAnswer:
          out.answered = true;
          out.answer = std::move(f.bytes);
          out.preambles = f.preambles;
          return true;
        case Heard::kIgnored:
          Trace("passed over " + why + ": " + Hex(f.bytes));
          break;
        case Heard::kGarbled:
          out.garbled = true;
          out.why = "garbled answer (" + why + ")";
          Trace("heard a " + out.why + ": " + Hex(f.bytes));
          break;
      }
    }
    heard.clear();
    return false;
  };
  std::uint8_t buffer[512];
  for (;;) {
    const auto now = Clock::now();
    if (now >= deadline) break;
    pollfd p{fd_, POLLIN, 0};
    const int rc =
        ::poll(&p, 1, static_cast<int>(std::chrono::ceil<milliseconds>(deadline - now).count()));
    // EINTR and a poll that timed out both loop back to the deadline check.
    if (rc < 0 && errno != EINTR)
      Fail(std::string("cannot wait for the answer: ") + std::strerror(errno));
    if (rc <= 0) continue;
    if (p.revents & (POLLERR | POLLNVAL)) Fail("the port failed while waiting for the answer");
    // A read can still find nothing (EAGAIN) after poll; that, like EINTR, just waits again.
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      Fail(std::string("cannot read: ") + std::strerror(errno));
    }
    if (n <= 0) {
      // A hang-up with nothing to read: the port went away (an unplugged adapter).
      if (p.revents & POLLHUP) Fail("the port hung up while waiting for the answer");
      continue;
    }
    receiver_.Feed(buffer, static_cast<std::size_t>(n), heard);
    // An answer ends the wait at once. Otherwise, once a frame has been garbled the deadline moves
    // to settle, which is four character times: 36.7 ms beats the secondary master's 35 ms.
    // Without a garbled frame, each arrival extends the deadline by one reply timeout. Either way
    // the deadline is capped at latest.
    if (judge()) return out;
    // More may follow while bytes keep coming; after a garbled answer only until the line is
    // quiet, so the retry goes out at once.
    deadline = out.garbled
                   ? std::min(latest, Clock::now() + settle)
                   : std::min(latest, std::max(deadline, Clock::now() + options_.replyTimeout));
  }
  // At the deadline, the receiver closes any frame still under way, so a partial answer is judged
  // as well instead of being lost.
  receiver_.Gap(heard);
  if (judge()) return out;
  if (!out.garbled) {
    out.why =
        "no answer within " + std::to_string(options_.replyTimeout.count()) + " ms (reply timeout)";
  }
  return out;
}

// Only answers to commands 0, 11 and 21 are used, and only when the first status byte is 0.
void SerialLink::Learn(const hart::Frame& request, const hart::Frame& answer) {
  if (request.command != 0 && request.command != 11 && request.command != 21) return;
  const hart::Bytes& b = answer.body;
  // Status bytes, then 254, manufacturer, device type, request preambles, ...
  if (b.size() < 2 + 12 || b[0] != 0) return;
  // The count the device asks for is clamped: below kDefaultPreambles it is raised to that value,
  // and above kMaxPreambles it is lowered to that value.
  const std::size_t wanted =
      std::clamp<std::size_t>(b[2 + 3], hart::kDefaultPreambles, hart::kMaxPreambles);
  // The long address is built from the manufacturer and device type bytes and the 3-byte device
  // identifier at body offset 11.
  const hart::Bytes longAddress =
      hart::LongAddress(b[2 + 1], b[2 + 2], hart::ReadUnsigned(b.data() + 2 + 9, 3));
  if (RequestPreambles(longAddress) != wanted) {
    Trace("the device asks for " + std::to_string(wanted) + " request preambles");
  }
  // The count is stored under both the device's long address and the address the request used, so
  // later requests in either form go out with the preambles the device asked for.
  preambles_[AddressKey(longAddress)] = wanted;
  preambles_[AddressKey(request.address)] = wanted;
}

std::vector<std::uint8_t> SerialLink::Exchange(const std::vector<std::uint8_t>& request) {
  std::string error;
  auto frame = hart::ParseFrame(request, &error);
  if (!frame) Fail("cannot send a broken frame: " + error);
  if (frame->FrameType() != hart::kStx) Fail("cannot send a frame that is not a request");
  // This master's bit, whatever the caller put there.
  frame->address[0] =
      static_cast<std::uint8_t>((frame->address[0] & ~hart::kPrimaryMasterBit) |
                                (options_.primaryMaster ? hart::kPrimaryMasterBit : 0));
  const hart::Bytes bytes = hart::BuildFrame(*frame);

  // The lock covers the whole exchange, retries included, so requests from different threads never
  // share the line, and preambles_ and stats_ change here only under it.
  std::lock_guard lock(mutex_);
  const std::size_t preambles = RequestPreambles(frame->address);
  hart::Bytes wire(preambles, 0xFF);
  wire.insert(wire.end(), bytes.begin(), bytes.end());
  const std::string what =
      "command " + std::to_string(frame->command) + " to " + Hex(frame->address);
  std::string why;
  // Attempts run from 0 to retries, so the default of 3 retries sends the request up to four
  // times.
  for (int attempt = 0; attempt <= options_.retries; ++attempt) {
    if (attempt > 0) {
      ++stats_.retries;
      const auto wait = RetryWait(options_.primaryMaster);
      std::string line = why + "; retry " + std::to_string(attempt) + " of " +
                         std::to_string(options_.retries) + " after " +
                         std::to_string(wait.count()) + " ms";
      // why begins with "garbled" only when Await heard a damaged answer, so the transmitter may
      // have acted on the request.
      if (why.rfind("garbled", 0) == 0 && !OnlyReads(frame->command)) {
        line += " (command " + std::to_string(frame->command) +
                " is sent again: the transmitter may have carried it out already)";
      }
      Trace(line);
      std::this_thread::sleep_for(wait);
    }
    // What the line carried before this request is no answer to it.
    ::tcflush(fd_, TCIFLUSH);
    // The receiver is reset too, so a frame cut off in the previous attempt cannot merge with this
    // attempt's bytes.
    receiver_.Reset();
    Trace("> " + what + ", " + std::to_string(preambles) + " preambles: " + Hex(bytes));
    const auto sentAt = Clock::now();
    Send(wire);
    stats_.bytesSent += wire.size();
    // Await is given the wire length, preambles included, so its deadline counts from when the
    // whole request has gone out on the line.
    Outcome o = Await(*frame, wire.size());
    if (o.answered) {
      const auto ms = std::chrono::duration_cast<milliseconds>(Clock::now() - sentAt).count();
      Trace("< answer after " + std::to_string(ms) + " ms, " + std::to_string(o.preambles) +
            " preambles: " + Hex(o.answer));
      ++stats_.exchanges;
      stats_.bytesReceived += o.preambles + o.answer.size();
      // Judge has already parsed these bytes; Learn updates the preambles for the next request to
      // this device.
      if (auto answer = hart::ParseFrame(o.answer)) Learn(*frame, *answer);
      return o.answer;
    }
    why = o.why;
  }
  // why holds the reason from the last attempt only.
  const std::string tries = options_.retries == 0
                                ? "no retries allowed"
                                : "after " + std::to_string(options_.retries) + " retries";
  throw NoReply(where_ + ": " + what + ": " + why + ", " + tries);
}

}  // namespace hartlink
