// The receiving half of a HART serial line: bytes come in as the UART hands them over, in
// pieces of any size, with noise between frames; whole frames come out. A frame is found by
// its preambles (a run of at least two 0xFF) and a start delimiter, and taken by its address
// length and byte count; its longitudinal parity (the checksum byte) decides whether it is
// handed out as a frame or reported as garbled. How the bytes were split never changes what
// comes out: every decision is made on the bytes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "hart/wire.h"

namespace hart {

// Preambles a receiver needs before a start delimiter (the rest may be lost to the carrier
// detect of the modem).
inline constexpr std::size_t kMinReceivedPreambles = 2;

struct ReceivedFrame {
  enum class Kind {
    kFrame,    // a whole frame whose checksum holds
    kGarbled,  // a frame whose checksum does not hold, or cut short by a gap on the line
  };
  Kind kind = Kind::kFrame;
  Bytes bytes;                // delimiter through checksum (for kGarbled: what was received)
  std::size_t preambles = 0;  // the run of 0xFF before the delimiter
  std::string why;            // kGarbled: what was wrong
};

// True for a start delimiter a HART frame can have: asynchronous physical layer, frame type
// burst (1), request (2) or reply (6), short or long address, up to three expansion bytes.
bool IsStartDelimiter(std::uint8_t byte);

class FrameReceiver {
 public:
  // The bytes just received; appends every frame they complete to `out`.
  void Feed(const std::uint8_t* data, std::size_t size, std::vector<ReceivedFrame>& out);
  void Feed(const Bytes& data, std::vector<ReceivedFrame>& out) {
    Feed(data.data(), data.size(), out);
  }
  // The line has gone quiet: a frame under way is cut (reported as garbled), and what came
  // after its delimiter is searched again for a frame that the false start swallowed.
  void Gap(std::vector<ReceivedFrame>& out);
  // Forgets everything received so far.
  void Reset();

  // True while a frame has begun and is not complete.
  bool InFrame() const { return inFrame_; }

 private:
  void Take(std::uint8_t byte, std::vector<ReceivedFrame>& out);
  // The frame under way is abandoned: the bytes after its delimiter are read again.
  void Abandon();

  std::size_t run_ = 0;  // 0xFF bytes in a row just before now (while hunting)
  bool inFrame_ = false;
  Bytes frame_;           // the frame under way, from its delimiter
  std::size_t need_ = 0;  // its whole length, once the byte count is known (else 0)
  std::size_t preambles_ = 0;
  std::deque<std::uint8_t> again_;  // bytes to be read again after a false start
};

}  // namespace hart
