/*
 * Encodes and decodes HART token-passing frames and the field formats carried inside them.
 * BuildFrame writes delimiter, address, command, byte count and body, then appends the XOR from
 * Checksum. ParseFrame works out the header length from the delimiter's long-address bit and its
 * two expansion-count bits, then checks the length against the byte count and verifies the
 * checksum. ReadUnsigned and AppendUnsigned handle big-endian integers. PackAscii and UnpackAscii
 * use them to move groups of four 6-bit characters as three bytes.
 */
#include "hart/wire.h"

#include <cctype>

namespace hart {

std::uint8_t Checksum(const std::uint8_t* data, std::size_t size) {
  std::uint8_t x = 0;
  // An empty range gives 0, and the XOR over a whole frame including its checksum byte is 0.
  for (std::size_t i = 0; i < size; ++i) x ^= data[i];
  return x;
}

Bytes BuildFrame(const Frame& frame) {
  // The delimiter alone decides the address length, so a long delimiter with a 1-byte address is
  // refused rather than written.
  const std::size_t addressSize = frame.IsLong() ? 5 : 1;
  if (frame.address.size() != addressSize) {
    throw std::invalid_argument("HART frame: the address does not fit the delimiter");
  }
  if (frame.body.size() > 255) {
    throw std::length_error("HART frame: more than 255 data bytes");
  }
  Bytes out;
  // The 4 is the delimiter, command, byte count and checksum bytes; expansion bytes are never
  // written here.
  out.reserve(4 + addressSize + frame.body.size());
  out.push_back(frame.delimiter);
  out.insert(out.end(), frame.address.begin(), frame.address.end());
  out.push_back(frame.command);
  out.push_back(static_cast<std::uint8_t>(frame.body.size()));
  out.insert(out.end(), frame.body.begin(), frame.body.end());
  // The checksum covers every byte appended so far, delimiter included.
  out.push_back(Checksum(out.data(), out.size()));
  return out;
}

std::optional<Frame> ParseFrame(const Bytes& bytes, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Frame> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.empty()) return fail("empty frame");
  Frame f;
  f.delimiter = bytes[0];
  const std::size_t addressSize = f.IsLong() ? 5 : 1;
  // Bits 6-5 give 0 to 3 expansion bytes, which are skipped and not stored. Example: delimiter
  // 0x82 gives addressSize 5, expansion 0, header 8, so a frame with count 3 must be exactly 12
  // bytes.
  const std::size_t expansion = (f.delimiter >> 5) & 0x03;
  const std::size_t header = 1 + addressSize + expansion + 2;  // up to and with the byte count
  // At least the header plus the checksum must be present before bytes[header - 1] can be read as
  // the byte count.
  if (bytes.size() < header + 1) return fail("frame too short");
  const std::size_t count = bytes[header - 1];
  if (bytes.size() != header + count + 1) {
    return fail(bytes.size() < header + count + 1 ? "frame shorter than its byte count"
                                                  : "frame longer than its byte count");
  }
  if (Checksum(bytes.data(), bytes.size() - 1) != bytes.back()) return fail("checksum mismatch");
  f.address.assign(bytes.begin() + 1, bytes.begin() + 1 + static_cast<long>(addressSize));
  // The command sits just before the byte count, after any expansion bytes.
  f.command = bytes[header - 2];
  // The body stops before the trailing checksum byte.
  f.body.assign(bytes.begin() + static_cast<long>(header), bytes.end() - 1);
  return f;
}

Bytes ShortAddress(std::uint8_t pollingAddress, bool primaryMaster) {
  // Bits of pollingAddress above bit 5 are dropped; ShortAddress(3, true) gives 0x83.
  return {static_cast<std::uint8_t>((primaryMaster ? kPrimaryMasterBit : 0) |
                                    (pollingAddress & kAddressMask))};
}

Bytes LongAddress(std::uint8_t manufacturerId, std::uint8_t deviceType, std::uint32_t deviceId,
                  bool primaryMaster) {
  // Only the low 24 bits of deviceId are kept, high byte first; 0x123456 becomes 0x12, 0x34, 0x56.
  return {static_cast<std::uint8_t>((primaryMaster ? kPrimaryMasterBit : 0) |
                                    (manufacturerId & kAddressMask)),
          deviceType, static_cast<std::uint8_t>(deviceId >> 16),
          static_cast<std::uint8_t>(deviceId >> 8), static_cast<std::uint8_t>(deviceId)};
}

bool SameDevice(const Bytes& a, const Bytes& b) {
  // Empty addresses never match, not even each other; only the first byte is masked.
  if (a.size() != b.size() || a.empty()) return false;
  if ((a[0] & kAddressMask) != (b[0] & kAddressMask)) return false;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

std::uint32_t ReadUnsigned(const std::uint8_t* p, std::size_t size) {
  std::uint32_t v = 0;
  // With size 0 the result is 0; with a size above 4, leading bytes are shifted out.
  for (std::size_t i = 0; i < size; ++i) v = (v << 8) | p[i];
  return v;
}

void AppendUnsigned(Bytes& out, std::uint32_t value, std::size_t size) {
  // Writes high byte first; value 0x1234 with size 2 gives 0x12, 0x34. `i-- > 0` counts down
  // without wrapping below zero.
  for (std::size_t i = size; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool IsPackable(char c) {
  // Upper-casing first lets lower-case letters pass, because they fall above 0x5F only before
  // conversion.
  const auto u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
  return u >= 0x20 && u <= 0x5F;
}

Bytes PackAscii(std::string_view text, std::size_t chars) {
  if (chars % 4 != 0) throw std::invalid_argument("packed ASCII: length not a multiple of 4");
  if (text.size() > chars) {
    throw std::invalid_argument("packed ASCII: text longer than " + std::to_string(chars) +
                                " characters");
  }
  Bytes out;
  out.reserve(chars / 4 * 3);
  std::uint32_t group = 0;
  for (std::size_t i = 0; i < chars; ++i) {
    // Positions past the text are padded with blanks.
    char c = i < text.size() ? text[i] : ' ';
    if (!IsPackable(c)) {
      throw std::invalid_argument("packed ASCII: character " +
                                  std::to_string(static_cast<unsigned char>(c)) +
                                  " cannot be carried");
    }
    const auto code =
        static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(c))) & 0x3F;
    group = (group << 6) | code;
    // Each fourth character completes 24 bits, flushed as 3 bytes. Because chars is a multiple of
    // 4, no partial group is left over.
    if (i % 4 == 3) {
      AppendUnsigned(out, group, 3);
      group = 0;
    }
  }
  return out;
}

std::string UnpackAscii(const std::uint8_t* p, std::size_t size) {
  std::string out;
  out.reserve(size / 3 * 4);
  // Trailing bytes beyond a multiple of 3 are ignored.
  for (std::size_t i = 0; i + 3 <= size; i += 3) {
    const std::uint32_t group = ReadUnsigned(p + i, 3);
    for (int k = 3; k >= 0; --k) {
      const std::uint32_t code = (group >> (6 * k)) & 0x3F;
      // Codes with bit 5 set (0x20 to 0x3F) are their own characters, and the others get 0x40
      // added: 0x01 becomes 'A', 0x20 stays blank.
      out.push_back(static_cast<char>((code & 0x20) ? code : code + 0x40));
    }
  }
  return out;
}

std::string TrimBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool DateFits(int day, int month, int year) {
  // A zero day or month passes, and no day-of-month check against the month is made.
  return day >= 0 && day <= 31 && month >= 0 && month <= 12 && year >= kFirstYear &&
         year <= kLastYear;
}

Bytes EncodeDate(int day, int month, int year) {
  if (!DateFits(day, month, year)) throw std::out_of_range("date out of range");
  // The year offset always fits one byte, because kLastYear is kFirstYear + 255.
  return {static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
          static_cast<std::uint8_t>(year - kFirstYear)};
}

}  // namespace hart
