// Frame building and parsing, numbers and packed ASCII.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hart/wire.h"

namespace {

using hart::Bytes;

// For capacities of 8, 12, 16 and 32 characters, every text length from empty to full is packed.
// Four characters fill three bytes, so 8 characters take 6 bytes. Unpacking returns exactly the
// capacity, upper-cased and padded with spaces.
TEST(PackedAscii, EveryLengthRoundTripsUpperCased) {
  const std::string alphabet = "abc XYZ 0123456789@[]^_!\"#$%&'()*+,-./:;<=>?";
  for (std::size_t chars : {8u, 12u, 16u, 32u}) {
    for (std::size_t n = 0; n <= chars; ++n) {
      std::string text;
      // The step of 7 through the alphabet, offset by the length, gives each length a different
      // mix of characters.
      for (std::size_t i = 0; i < n; ++i) text.push_back(alphabet[(i * 7 + n) % alphabet.size()]);
      const Bytes packed = hart::PackAscii(text, chars);
      ASSERT_EQ(packed.size(), chars / 4 * 3);
      const std::string back = hart::UnpackAscii(packed.data(), packed.size());
      ASSERT_EQ(back.size(), chars);
      std::string expect = text;
      for (auto& c : expect) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      expect.resize(chars, ' ');
      EXPECT_EQ(back, expect) << "length " << n << " of " << chars;
    }
  }
}

TEST(PackedAscii, AllSixtyFourCodesDecodeAndEncodeBack) {
  Bytes packed;
  for (std::uint32_t group = 0; group < 16; ++group) {
    std::uint32_t v = 0;
    // Each group packs four consecutive 6-bit codes into 24 bits, written as three bytes. Sixteen
    // groups cover codes 0 to 63, giving 48 bytes and 64 characters.
    for (std::uint32_t k = 0; k < 4; ++k) v = (v << 6) | (group * 4 + k);
    hart::AppendUnsigned(packed, v, 3);
  }
  const std::string text = hart::UnpackAscii(packed.data(), packed.size());
  ASSERT_EQ(text.size(), 64u);
  // Every code decodes to a character from 0x20 to 0x5F. Packing that text again must give the
  // same bytes, so no two codes share a character.
  for (char c : text) EXPECT_TRUE(c >= 0x20 && c <= 0x5F) << int(c);
  EXPECT_EQ(hart::PackAscii(text, 64), packed);
}

TEST(PackedAscii, KnownBytes) {
  // "ABCD": codes 1, 2, 3, 4 -> 000001 000010 000011 000100
  EXPECT_EQ(hart::PackAscii("ABCD", 4), (Bytes{0x04, 0x20, 0xC4}));
  // The empty text is padded with four blanks. Each blank is code 32, 100000, and the bits 100000
  // 100000 100000 100000 make 0x82, 0x08, 0x20.
  EXPECT_EQ(hart::PackAscii("", 4), (Bytes{0x82, 0x08, 0x20}));  // four blanks
}

TEST(PackedAscii, RejectsWhatItCannotCarry) {
  // Nine characters do not fit into eight. The tab is below 0x20, '~' is above 0x5F even after
  // upper-casing, and the two bytes of a UTF-8 sequence are above 0x7F.
  EXPECT_THROW(hart::PackAscii("TOO LONG!", 8), std::invalid_argument);
  EXPECT_THROW(hart::PackAscii("tab\there", 8), std::invalid_argument);
  EXPECT_THROW(hart::PackAscii("~", 8), std::invalid_argument);
  EXPECT_THROW(hart::PackAscii("\xC3\xA9", 8), std::invalid_argument);
}

TEST(Frame, BuildsTheKnownCommandZeroRequest) {
  hart::Frame f;
  f.delimiter = 0x02;
  f.address = hart::ShortAddress(0);
  f.command = 0;
  // The checksum 0x82 is the XOR of the four bytes before it: 0x02 ^ 0x80 ^ 0x00 ^ 0x00. Short
  // address 0 appears as 0x80.
  EXPECT_EQ(hart::BuildFrame(f), (Bytes{0x02, 0x80, 0x00, 0x00, 0x82}));
  // 17 with the top bit set gives 0x91, 202 gives 0xCA, and 1 is written big-endian in three
  // bytes.
  EXPECT_EQ(hart::LongAddress(17, 202, 1), (Bytes{0x91, 0xCA, 0x00, 0x00, 0x01}));
}

TEST(Frame, ParseChecksLengthByteCountAndChecksum) {
  hart::Frame f;
  f.delimiter = 0x86;
  f.address = hart::LongAddress(17, 202, 1);
  f.command = 13;
  f.body = {0, 0, 1, 2, 3};
  const Bytes good = hart::BuildFrame(f);
  auto parsed = hart::ParseFrame(good);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->body, f.body);
  EXPECT_EQ(parsed->command, 13);

  struct Case {
    const char* what;
    Bytes bytes;
    const char* error;
  };
  Bytes badSum = good;
  badSum.back() ^= 0x01;
  // Cutting two bytes removes the checksum and the last body byte, so the stated byte count runs
  // past the data.
  Bytes shortened(good.begin(), good.end() - 2);
  Bytes longer = good;
  longer.push_back(0);
  const Case cases[] = {
      {"empty", {}, "empty frame"},
      {"header only", {0x86, 0x91}, "frame too short"},
      {"checksum", badSum, "checksum mismatch"},
      {"short", shortened, "frame shorter than its byte count"},
      {"long", longer, "frame longer than its byte count"},
  };
  // Each bad input must fail with exactly its own message, which shows the order of checks: empty,
  // too short for a header, byte count, then checksum.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(hart::ParseFrame(c.bytes, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

// The fourth argument of LongAddress and kBurstBit each change only flag bits of the first byte,
// which SameDevice ignores. A different second number or a different last value still makes
// another device.
TEST(Frame, SameDeviceIgnoresMasterAndBurstBits) {
  EXPECT_TRUE(
      hart::SameDevice(hart::LongAddress(17, 202, 1, true), hart::LongAddress(17, 202, 1, false)));
  Bytes burst = hart::LongAddress(17, 202, 1);
  burst[0] |= hart::kBurstBit;
  EXPECT_TRUE(hart::SameDevice(burst, hart::LongAddress(17, 202, 1)));
  EXPECT_FALSE(hart::SameDevice(hart::LongAddress(17, 202, 2), hart::LongAddress(17, 202, 1)));
  EXPECT_FALSE(hart::SameDevice(hart::LongAddress(17, 201, 1), hart::LongAddress(17, 202, 1)));
}

TEST(Numbers, FloatBitPatternsSurvive) {
  // A NaN never compares equal to itself, so the round trip is checked on the bit pattern instead.
  const float nan = hart::BitsFloat(hart::kNotANumberBits);
  EXPECT_TRUE(std::isnan(nan));
  EXPECT_EQ(hart::FloatBits(nan), hart::kNotANumberBits);
  Bytes b;
  // Writing three bytes keeps only the low 24 bits, big-endian, so the 0x01 byte is dropped and
  // reading gives 0x020304.
  hart::AppendUnsigned(b, 0x01020304u, 3);
  EXPECT_EQ(b, (Bytes{0x02, 0x03, 0x04}));
  EXPECT_EQ(hart::ReadUnsigned(b.data(), 3), 0x020304u);
}

TEST(Dates, DayMonthAndYearSince1900) {
  struct Case {
    int day, month, year;
    bool fits;
    Bytes bytes;
  } cases[] = {
      {1, 1, 2024, true, {1, 1, 124}}, {31, 12, 1900, true, {31, 12, 0}},
      {0, 0, 2155, true, {0, 0, 255}}, {32, 1, 2000, false, {}},
      {1, 13, 2000, false, {}},        {-1, 1, 2000, false, {}},
      {1, 1, 1899, false, {}},         {1, 1, 2156, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month) + "." +
                 std::to_string(c.year));
    // DateFits and EncodeDate must agree: EncodeDate throws out_of_range for exactly the dates
    // DateFits rejects.
    EXPECT_EQ(hart::DateFits(c.day, c.month, c.year), c.fits);
    if (c.fits) {
      EXPECT_EQ(hart::EncodeDate(c.day, c.month, c.year), c.bytes);
    } else {
      EXPECT_THROW(hart::EncodeDate(c.day, c.month, c.year), std::out_of_range);
    }
  }
}

}  // namespace
