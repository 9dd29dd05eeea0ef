// Packed ASCII both ways over every length: any bytes decode to characters that encode back to
// the same bytes, and any text either encodes to what decodes back as the upper-cased text
// padded with blanks or is refused with invalid_argument for exactly the reasons it may be.
#include <cctype>
#include <stdexcept>
#include <string>

#include "engine/codec.h"
#include "fuzz/fuzz_target.h"
#include "hart/wire.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void Decode(const hart::Bytes& bytes) {
  const std::string text = hart::UnpackAscii(bytes.data(), bytes.size());
  const std::size_t groups = bytes.size() / 3;
  if (text.size() != groups * 4) fuzz::Fail("decoded length");
  for (char c : text) {
    if (!hart::IsPackable(c) || std::toupper(static_cast<unsigned char>(c)) != c) {
      fuzz::Fail("decoded a character packed ASCII cannot carry");
    }
  }
  const hart::Bytes again = hart::PackAscii(text, text.size());
  if (again != hart::Bytes(bytes.begin(), bytes.begin() + static_cast<long>(groups * 3))) {
    fuzz::Fail("decode then encode changed the bytes");
  }
  // The engine's view drops only the trailing blanks.
  if (groups * 3 == bytes.size()) {
    const std::string trimmed = engine::UnpackAscii(bytes);
    if (trimmed != hart::TrimBlanks(text)) fuzz::Fail("engine decoding differs");
    if (engine::PackAscii(trimmed, text.size()) != bytes) fuzz::Fail("trimmed text re-encodes");
  }
}

void Encode(const std::string& text, std::size_t chars) {
  bool carriable = true;
  for (char c : text) carriable = carriable && hart::IsPackable(c);
  const bool fits = chars % 4 == 0 && text.size() <= chars;
  hart::Bytes packed;
  try {
    packed = hart::PackAscii(text, chars);
  } catch (const std::invalid_argument&) {
    if (fits && carriable) fuzz::Fail("refused a text it can carry");
    return;
  }
  if (!fits || !carriable) fuzz::Fail("accepted a text it cannot carry");
  if (packed.size() != chars / 4 * 3) fuzz::Fail("encoded length");
  const std::string back = hart::UnpackAscii(packed.data(), packed.size());
  if (back != Upper(text) + std::string(chars - text.size(), ' ')) {
    fuzz::Fail("encode then decode changed the text");
  }
}

}  // namespace

KTR_FUZZ_TARGET(packed_ascii) {
  fuzz::Reader r(data, size);
  const std::size_t chars = r.Below(64);
  const std::string text = r.Text(70);
  Encode(text, chars);
  Encode(text, (text.size() + 3) / 4 * 4);  // the smallest field it fits
  Decode(r.Rest());
  return 0;
}
