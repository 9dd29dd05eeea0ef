// HART token-passing frames and the field encodings every HART party shares: checksum, frame
// building and parsing, big-endian numbers, IEEE floats kept as bit patterns, packed ASCII and
// dates. Nothing here knows a particular device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hart {

using Bytes = std::vector<std::uint8_t>;

// Delimiter bits.
inline constexpr std::uint8_t kLongAddressBit = 0x80;
inline constexpr std::uint8_t kFrameTypeMask = 0x07;
inline constexpr std::uint8_t kStx = 0x02;  // host to device
inline constexpr std::uint8_t kAck = 0x06;  // device to host
// Address bits.
inline constexpr std::uint8_t kPrimaryMasterBit = 0x80;
inline constexpr std::uint8_t kBurstBit = 0x40;
// The polling address of a short address, the manufacturer id of a long one.
inline constexpr std::uint8_t kAddressMask = 0x3F;
// A frame holds at most 255 data bytes; with a long address and no expansion bytes the whole
// frame is at most 1 + 5 + 1 + 1 + 255 + 1 bytes.
inline constexpr std::size_t kMaxFrameLength = 264;
// Preambles (0xFF) before a frame on a serial line: a master sends at least kDefaultPreambles
// until the device has said how many it needs; nobody sends more than kMaxPreambles.
inline constexpr std::size_t kDefaultPreambles = 5;
inline constexpr std::size_t kMaxPreambles = 20;
// The "not a number / not available" float of HART.
inline constexpr std::uint32_t kNotANumberBits = 0x7FA00000u;

// XOR of every byte.
std::uint8_t Checksum(const std::uint8_t* data, std::size_t size);

struct Frame {
  std::uint8_t delimiter = 0;
  Bytes address;  // 1 byte (short) or 5 bytes (long)
  std::uint8_t command = 0;
  Bytes body;  // requests: the data; replies: the two status bytes, then the data

  bool IsLong() const { return (delimiter & kLongAddressBit) != 0; }
  std::uint8_t FrameType() const { return delimiter & kFrameTypeMask; }
};

// Delimiter, address, command, byte count, body, checksum. Raises std::length_error for a body
// longer than 255 bytes and std::invalid_argument for an address of another length than the
// delimiter asks for.
Bytes BuildFrame(const Frame& frame);

// Parses one whole frame; on failure returns nothing and says why in `error`. Checks the
// address length, that the byte count matches the frame length exactly, and the checksum.
std::optional<Frame> ParseFrame(const Bytes& bytes, std::string* error = nullptr);

// Address helpers. A short address carries the polling address in bits 5-0; a long one the
// manufacturer id (6 bits), the device type and the 24-bit device id.
Bytes ShortAddress(std::uint8_t pollingAddress, bool primaryMaster = true);
Bytes LongAddress(std::uint8_t manufacturerId, std::uint8_t deviceType, std::uint32_t deviceId,
                  bool primaryMaster = true);
// True when two addresses name the same device (the master and burst bits do not count).
bool SameDevice(const Bytes& a, const Bytes& b);

// ------------------------------------------------------------------ numbers

std::uint32_t ReadUnsigned(const std::uint8_t* p, std::size_t size);
void AppendUnsigned(Bytes& out, std::uint32_t value, std::size_t size);

inline std::uint32_t FloatBits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
inline float BitsFloat(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// ------------------------------------------------------------------ packed ASCII

// True for the characters packed ASCII can carry (blank to underscore, lower case letters are
// carried as upper case).
bool IsPackable(char c);

// `chars` characters (a multiple of 4) in chars * 3 / 4 bytes; the text is upper-cased and
// padded with blanks. Raises std::invalid_argument for a character that cannot be carried or
// a text longer than `chars`.
Bytes PackAscii(std::string_view text, std::size_t chars);
// Decodes size * 4 / 3 characters from `size` bytes (a multiple of 3), keeping trailing blanks.
std::string UnpackAscii(const std::uint8_t* p, std::size_t size);
// The text without its trailing blanks.
std::string TrimBlanks(std::string text);

// ------------------------------------------------------------------ dates

// Three bytes: day, month, year less 1900. A zero day or month is carried as it is.
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = kFirstYear + 255;
// True for a day 0 to 31, a month 0 to 12 and a year the three bytes can carry.
bool DateFits(int day, int month, int year);
// The three bytes of a date; raises std::out_of_range for one that does not fit.
Bytes EncodeDate(int day, int month, int year);

}  // namespace hart
