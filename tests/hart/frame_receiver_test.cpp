// The serial line's frame receiver: frames found in noise by their preambles and delimiter,
// whatever pieces the bytes come in, garbled ones reported and the line searched on.
#include "hart/frame_receiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hart/wire.h"

namespace {

using hart::Bytes;
using Kind = hart::ReceivedFrame::Kind;

// Preamble bytes are 0xFF. The receiver counts how many come right before a delimiter and reports
// that count with the frame.
Bytes Preambles(std::size_t n) { return Bytes(n, 0xFF); }

// An acknowledge frame, to the short address 0x80 by default. Two zero bytes open the body ahead
// of the given data, so kReply carries eight body bytes and is 13 bytes long: delimiter, address,
// command, byte count, body, checksum.
Bytes Reply(std::uint8_t command, Bytes data, std::uint8_t address = 0x80) {
  hart::Frame f;
  f.delimiter = hart::kAck;
  f.address = {address};
  f.command = command;
  f.body = {0, 0};
  f.body.insert(f.body.end(), data.begin(), data.end());
  return hart::BuildFrame(f);
}

// A request with a five-byte long address and three body bytes, so the receiver must take the
// address length from the delimiter bit.
Bytes LongRequest(std::uint8_t command) {
  hart::Frame f;
  f.delimiter = hart::kLongAddressBit | hart::kStx;
  f.address = hart::LongAddress(17, 202, 1);
  f.command = command;
  f.body = {1, 2, 3};
  return hart::BuildFrame(f);
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Changing only the last byte breaks the checksum but keeps the byte count, so the receiver still
// knows where the frame ends.
Bytes BadChecksum(Bytes frame) {
  frame.back() ^= 0x5A;
  return frame;
}

// The same frame with the delimiter of a synchronous physical layer, its checksum made good.
Bytes OtherPhysicalLayer(Bytes frame) {
  // Bit 0x08 of the delimiter is set and the checksum recomputed over every byte before the last.
  // The frame is then intact apart from its physical-layer bit, so only that bit can make the
  // receiver drop it.
  frame.front() |= 0x08;
  frame.back() = hart::Checksum(frame.data(), frame.size() - 1);
  return frame;
}

// One frame the receiver should hand out: its kind, its bytes from delimiter to checksum, and the
// number of preambles counted before it.
struct Expected {
  Kind kind;
  Bytes bytes;
  std::size_t preambles;
};

struct Case {
  const char* name;
  std::vector<Bytes> pieces;  // fed one after another
  // When true, the line ends in a gap, as when it goes quiet after the last piece.
  bool gapAtEnd;
  std::vector<Expected> expected;
};

// A fresh receiver for each call, so no state carries between cases. All frames go into one output
// in the order they are found.
std::vector<hart::ReceivedFrame> FeedPieces(const std::vector<Bytes>& pieces, bool gapAtEnd) {
  hart::FrameReceiver receiver;
  std::vector<hart::ReceivedFrame> out;
  for (const auto& p : pieces) receiver.Feed(p, out);
  if (gapAtEnd) receiver.Gap(out);
  return out;
}

// Command 13 with six data bytes; kOther is a second, shorter reply to tell the two apart in the
// output.
const Bytes kReply = Reply(13, {1, 2, 3, 4, 5, 6});
const Bytes kOther = Reply(0, {254, 17, 202});

TEST(FrameReceiver, FindsFramesAsTheTableSays) {
  // A reply split in three places: inside the preambles, inside the header, before the checksum.
  const Bytes line = Cat({Preambles(5), kReply});
  // Cuts in line: 3 falls inside the five preambles, 8 is three bytes into the reply (after
  // delimiter, address and command), and end - 1 leaves only the checksum for the last piece.
  const std::vector<Case> cases = {
      {"a clean reply", {Cat({Preambles(5), kReply})}, false, {{Kind::kFrame, kReply, 5}}},
      {"noise before the preambles, a lone 0xFF and delimiters among it",
       {Cat({{0x00, 0x13, 0x06, 0x86, 0xFF, 0x06, 0x41}, Preambles(7), kReply})},
       false,
       {{Kind::kFrame, kReply, 7}}},
      {"split in the preambles, the header and before the checksum",
       {Bytes(line.begin(), line.begin() + 3), Bytes(line.begin() + 3, line.begin() + 8),
        Bytes(line.begin() + 8, line.end() - 1), Bytes(line.end() - 1, line.end())},
       false,
       {{Kind::kFrame, kReply, 5}}},
      {"two frames in one piece",
       {Cat({Preambles(5), kReply, Preambles(2), kOther})},
       false,
       {{Kind::kFrame, kReply, 5}, {Kind::kFrame, kOther, 2}}},
      {"a garbled checksum, then the line goes on",
       {Cat({Preambles(5), BadChecksum(kReply), Preambles(5), kOther})},
       false,
       {{Kind::kGarbled, BadChecksum(kReply), 5}, {Kind::kFrame, kOther, 5}}},
      {"a long address and data",
       {Cat({Preambles(20), LongRequest(130)})},
       false,
       {{Kind::kFrame, LongRequest(130), 20}}},
      {"one preamble is not enough", {Cat({Preambles(1), kReply})}, false, {}},
      {"a delimiter of another physical layer",
       {Cat({Preambles(5), OtherPhysicalLayer(kReply)})},
       false,
       {}},
      {"a frame still arriving is not handed out",
       {Cat({Preambles(5), {kReply.begin(), kReply.end() - 1}})},
       false,
       {}},
      {"a gap cuts a frame short",
       {Cat({Preambles(5), {kReply.begin(), kReply.end() - 1}})},
       true,
       {{Kind::kGarbled, Bytes(kReply.begin(), kReply.end() - 1), 5}}},
  };
  // ASSERT stops at the first case with the wrong number of frames, because comparing frames by
  // index would mean nothing after that.
  for (const auto& c : cases) {
    const auto got = FeedPieces(c.pieces, c.gapAtEnd);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.expected[i].kind) << c.name << ", frame " << i;
      EXPECT_EQ(got[i].bytes, c.expected[i].bytes) << c.name << ", frame " << i;
      EXPECT_EQ(got[i].preambles, c.expected[i].preambles) << c.name << ", frame " << i;
    }
  }
}

TEST(FrameReceiver, AFalseStartThatSwallowedAFrameGivesItBackAtTheGap) {
  // Noise looks like preambles and a reply delimiter with a byte count of 255: the real reply
  // after it disappears into that frame until the line goes quiet.
  const Bytes noise = {0xFF, 0xFF, 0x06, 0x80, 0x00, 0xFF};
  hart::FrameReceiver receiver;
  std::vector<hart::ReceivedFrame> out;
  // The noise yields two preambles, delimiter 0x06, address 0x80, command 0x00 and byte count
  // 0xFF. The receiver therefore waits for 255 body bytes and a checksum, and the 18 bytes that
  // follow are far too few, so nothing is handed out yet.
  receiver.Feed(Cat({noise, Preambles(5), kReply}), out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(receiver.InFrame());
  // The gap reports the unfinished false frame as garbled. The bytes after its delimiter are then
  // searched, which yields the real reply, and the receiver ends outside any frame.
  receiver.Gap(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, Kind::kGarbled);
  EXPECT_EQ(out[1].kind, Kind::kFrame);
  EXPECT_EQ(out[1].bytes, kReply);
  EXPECT_FALSE(receiver.InFrame());
}

TEST(FrameReceiver, AGarbledFrameIsSearchedForTheFrameItHid) {
  // A false delimiter whose byte count ends inside the real frame: the checksum fails, and the
  // real frame is found in the bytes after the false delimiter.
  const Bytes falseStart = {0xFF, 0xFF, 0x06, 0x80, 0x00, 0x03};
  // Delimiter 0x06 comes after two preambles, then address 0x80, command 0x00 and byte count 3.
  // Three of the five preambles become body and the fourth the checksum, which fails. The rescan
  // starts after the false delimiter, so all five preambles and the reply are seen again.
  const auto got = FeedPieces({Cat({falseStart, Preambles(5), kReply})}, false);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front().kind, Kind::kGarbled);
  EXPECT_EQ(got.back().kind, Kind::kFrame);
  EXPECT_EQ(got.back().bytes, kReply);
}

TEST(FrameReceiver, EverySplitGivesTheSameFrames) {
  // Whole, this line gives exactly three frames: the garbled kOther, kReply, and the long request.
  // The 0xFF before 0x00 is a single preamble and starts nothing.
  const Bytes line = Cat({{0x12, 0xFF, 0x34},
                          Preambles(5),
                          BadChecksum(kOther),
                          Preambles(3),
                          kReply,
                          {0xFF, 0x00},
                          Preambles(5),
                          LongRequest(3)});
  const auto whole = FeedPieces({line}, true);
  ASSERT_EQ(whole.size(), 3u);
  // Every first cut a is paired with second cuts b taken every 7 bytes from a. Pieces come out
  // empty when a is 0, when b equals a, or when b is the line's end.
  for (std::size_t a = 0; a <= line.size(); ++a) {
    for (std::size_t b = a; b <= line.size(); b += 7) {
      const auto split = FeedPieces(
          {Bytes(line.begin(), line.begin() + static_cast<long>(a)),
           Bytes(line.begin() + static_cast<long>(a), line.begin() + static_cast<long>(b)),
           Bytes(line.begin() + static_cast<long>(b), line.end())},
          true);
      // Each split must give the same kinds and bytes in the same order as feeding the line whole.
      ASSERT_EQ(split.size(), whole.size()) << "cut at " << a << " and " << b;
      for (std::size_t i = 0; i < split.size(); ++i) {
        EXPECT_EQ(split[i].bytes, whole[i].bytes) << "cut at " << a << " and " << b;
        EXPECT_EQ(split[i].kind, whole[i].kind) << "cut at " << a << " and " << b;
      }
    }
  }
}

}  // namespace
