// The serial line's frame receiver against any byte stream: split into pieces anywhere (and
// with quiet gaps at chosen places) it hands out the same frames as when fed whole, every
// frame it hands out has a start delimiter after at least two preambles, its byte count fits
// its length and its checksum holds, and a gap at the end leaves no frame under way.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "hart/frame_receiver.h"
#include "hart/wire.h"

namespace {

using Received = std::vector<hart::ReceivedFrame>;

std::string Describe(const hart::ReceivedFrame& f) {
  std::string s = f.kind == hart::ReceivedFrame::Kind::kFrame ? "frame" : "garbled(" + f.why + ")";
  s += " after " + std::to_string(f.preambles) + " preambles:";
  for (auto b : f.bytes) s += " " + std::to_string(b);
  return s;
}

bool Same(const Received& a, const Received& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].bytes != b[i].bytes || a[i].preambles != b[i].preambles ||
        a[i].why != b[i].why) {
      return false;
    }
  }
  return true;
}

// Feeds `stream` cut at `cuts` (positions in ascending order); a gap after the piece before
// each cut whose flag is set.
Received FeedInPieces(const hart::Bytes& stream, const std::vector<std::size_t>& cuts,
                      const std::vector<bool>& gaps) {
  hart::FrameReceiver receiver;
  Received out;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t to = i < cuts.size() ? cuts[i] : stream.size();
    receiver.Feed(stream.data() + from, to - from, out);
    if (i < cuts.size() && gaps[i]) receiver.Gap(out);
    from = to;
  }
  receiver.Gap(out);
  if (receiver.InFrame()) fuzz::Fail("a frame still under way after a gap");
  return out;
}

}  // namespace

KTR_FUZZ_TARGET(serial_framer) {
  fuzz::Reader r(data, size);
  const std::size_t pieces = r.Below(24);
  std::vector<std::size_t> raw;
  std::vector<bool> gapAt;
  for (std::size_t i = 0; i < pieces; ++i) {
    raw.push_back(r.U16());
    gapAt.push_back(r.Below(8) == 0);
  }
  const hart::Bytes stream = r.Rest();
  std::vector<std::size_t> cuts;
  for (auto c : raw) cuts.push_back(stream.empty() ? 0 : c % (stream.size() + 1));
  std::sort(cuts.begin(), cuts.end());

  // Whole, then byte by byte, then in the chosen pieces: the same frames.
  const Received whole = FeedInPieces(stream, {}, {});
  std::vector<std::size_t> everyByte;
  for (std::size_t i = 1; i < stream.size(); ++i) everyByte.push_back(i);
  if (!Same(whole, FeedInPieces(stream, everyByte, std::vector<bool>(everyByte.size())))) {
    fuzz::Fail("fed byte by byte, the frames differ");
  }
  if (!Same(whole, FeedInPieces(stream, cuts, std::vector<bool>(cuts.size())))) {
    fuzz::Fail("fed in pieces, the frames differ");
  }

  for (const auto& f : whole) {
    if (f.kind != hart::ReceivedFrame::Kind::kFrame) continue;
    std::string why;
    if (!hart::ParseFrame(f.bytes, &why)) {
      fuzz::Fail("handed out a bad frame (" + why + "): " + Describe(f));
    }
    if (f.preambles < hart::kMinReceivedPreambles || !hart::IsStartDelimiter(f.bytes.front())) {
      fuzz::Fail("a frame without its preambles and delimiter: " + Describe(f));
    }
  }
  // Gaps cut frames short; what is handed out still holds.
  for (const auto& f : FeedInPieces(stream, cuts, gapAt)) {
    if (f.kind == hart::ReceivedFrame::Kind::kFrame && !hart::ParseFrame(f.bytes)) {
      fuzz::Fail("after a gap, handed out a bad frame: " + Describe(f));
    }
  }
  return 0;
}
