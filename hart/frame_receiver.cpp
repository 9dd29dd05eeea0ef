/*
 * Turns bytes that arrive in pieces into whole frames. Feed hands each byte to Take, which counts
 * a run of 0xFF, opens a frame on a start delimiter, sizes it from its byte count and checks its
 * checksum. A checksum mismatch, or a frame cut by Gap, goes through Abandon, which queues the
 * bytes after the delimiter in again_ to be read before any further input. A frame hidden inside a
 * false start is therefore still found. All of this state lasts across calls, so a piece may end
 * anywhere.
 */
#include "hart/frame_receiver.h"

namespace hart {

namespace {

constexpr std::uint8_t kPreamble = 0xFF;
constexpr std::uint8_t kBurstFrame = 0x01;
// Bits 4-3 of the delimiter: the physical layer; 0 is the asynchronous (FSK) one.
constexpr std::uint8_t kPhysicalLayerMask = 0x18;
// A run of noise longer than this is counted as this many preambles.
constexpr std::size_t kRunCap = 255;

// For example, a long-address delimiter with no expansion bytes gives 1 + 5 + 0 + 2 = 8 bytes
// through the byte count.
std::size_t HeaderLength(std::uint8_t delimiter) {
  const std::size_t address = (delimiter & kLongAddressBit) ? 5 : 1;
  const std::size_t expansion = (delimiter >> 5) & 0x03;
  return 1 + address + expansion + 2;  // through the byte count
}

}  // namespace

bool IsStartDelimiter(std::uint8_t byte) {
  if (byte & kPhysicalLayerMask) return false;
  const std::uint8_t type = byte & kFrameTypeMask;
  return type == kBurstFrame || type == kStx || type == kAck;
}

void FrameReceiver::Feed(const std::uint8_t* data, std::size_t size,
                         std::vector<ReceivedFrame>& out) {
  for (std::size_t i = 0; i < size; ++i) {
    Take(data[i], out);
    // A false start read back first: those bytes came before the rest of the input.
    while (!again_.empty()) {
      const std::uint8_t b = again_.front();
      again_.pop_front();
      Take(b, out);
    }
  }
}

void FrameReceiver::Take(std::uint8_t byte, std::vector<ReceivedFrame>& out) {
  if (!inFrame_) {
    if (byte == kPreamble) {
      if (run_ < kRunCap) ++run_;
      return;
    }
    // Any byte other than 0xFF ends the run. A delimiter after fewer than kMinReceivedPreambles is
    // dropped as noise.
    if (run_ >= kMinReceivedPreambles && IsStartDelimiter(byte)) {
      inFrame_ = true;
      frame_.assign(1, byte);
      need_ = 0;
      preambles_ = run_;
    }
    run_ = 0;
    return;
  }
  frame_.push_back(byte);
  const std::size_t header = HeaderLength(frame_.front());
  // need_ counts the header, the data bytes and one checksum byte: a header of 8 and a count of 4
  // make 13. Until the count arrives, need_ stays 0 and the frame keeps growing.
  if (frame_.size() == header) need_ = header + frame_.back() + 1;
  if (need_ == 0 || frame_.size() < need_) return;
  ReceivedFrame f;
  f.preambles = preambles_;
  if (Checksum(frame_.data(), frame_.size() - 1) == frame_.back()) {
    f.bytes = std::move(frame_);
    frame_.clear();
    inFrame_ = false;
    out.push_back(std::move(f));
    return;
  }
  f.kind = ReceivedFrame::Kind::kGarbled;
  f.bytes = frame_;
  f.why = "checksum mismatch";
  out.push_back(std::move(f));
  Abandon();
}

void FrameReceiver::Abandon() {
  inFrame_ = false;
  run_ = 0;
  // The bytes go in at the front, ahead of any still queued, so they are read again in the order
  // they arrived.
  again_.insert(again_.begin(), frame_.begin() + 1, frame_.end());
  frame_.clear();
  need_ = 0;
}

void FrameReceiver::Gap(std::vector<ReceivedFrame>& out) {
  // This is a loop because the re-read bytes may open a new frame that the same gap also cuts.
  while (inFrame_) {
    ReceivedFrame f;
    f.kind = ReceivedFrame::Kind::kGarbled;
    f.bytes = frame_;
    f.preambles = preambles_;
    f.why = "cut short after " + std::to_string(frame_.size()) + " bytes";
    out.push_back(std::move(f));
    Abandon();
    while (!again_.empty()) {
      const std::uint8_t b = again_.front();
      again_.pop_front();
      Take(b, out);
    }
  }
  // Preambles before a gap do not count toward a delimiter after it.
  run_ = 0;
}

void FrameReceiver::Reset() {
  run_ = 0;
  inFrame_ = false;
  frame_.clear();
  need_ = 0;
  preambles_ = 0;
  again_.clear();
}

}  // namespace hart
