// The bit shift helpers and the non-finite test.
#include "util/binary_shift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using host::Variant;
using ktr::util::IsNaNOrInfinity;
using ktr::util::LShift;
using ktr::util::RShift;

// One table row: what labels failures, right selects RShift over LShift, and expected must match
// the result in both value and Variant type.
struct ShiftCase {
  const char* what;
  bool right;
  Variant value;
  std::int32_t count;
  Variant expected;
};

// The rows fix the behaviour. Right shifts are logical, so int -1 >> 1 gives 32767, not -1. Bits
// pushed past the width are dropped, so byte 200 << 1 gives 400 mod 256 = 144 and int 16384 << 1
// gives -32768. A count equal to or beyond the width (16 for int, 32 for long, 8 for byte, or
// INT32_MAX) gives 0. A count of 0 returns the value unchanged, even a text or a double.
TEST(BinaryShift, Table) {
  const ShiftCase cases[] = {
      {"int -1 >> 1", true, Variant(std::int16_t{-1}), 1, Variant(std::int16_t{32767})},
      {"int -1 >> 15", true, Variant(std::int16_t{-1}), 15, Variant(std::int16_t{1})},
      {"int -1 >> 16", true, Variant(std::int16_t{-1}), 16, Variant(std::int16_t{0})},
      {"int 3 >> 1", true, Variant(std::int16_t{3}), 1, Variant(std::int16_t{1})},
      {"long 5 >> 1", true, Variant(std::int32_t{5}), 1, Variant(std::int32_t{2})},
      {"long -1 >> 31", true, Variant(std::int32_t{-1}), 31, Variant(std::int32_t{1})},
      {"long -1 >> 32", true, Variant(std::int32_t{-1}), 32, Variant(std::int32_t{0})},
      {"long min >> 1", true, Variant(std::int32_t{INT32_MIN}), 1,
       Variant(std::int32_t{0x40000000})},
      {"int 16384 << 1", false, Variant(std::int16_t{16384}), 1, Variant(std::int16_t{-32768})},
      {"int 1 << 15", false, Variant(std::int16_t{1}), 15, Variant(std::int16_t{-32768})},
      {"int 3 << 15", false, Variant(std::int16_t{3}), 15, Variant(std::int16_t{-32768})},
      {"int 1 << 16", false, Variant(std::int16_t{1}), 16, Variant(std::int16_t{0})},
      {"long 3 << 31", false, Variant(std::int32_t{3}), 31, Variant(std::int32_t{INT32_MIN})},
      {"long 1 << 32", false, Variant(std::int32_t{1}), 32, Variant(std::int32_t{0})},
      {"byte 200 << 1", false, Variant(std::uint8_t{200}), 1, Variant(std::uint8_t{144})},
      {"byte 200 >> 8", true, Variant(std::uint8_t{200}), 8, Variant(std::uint8_t{0})},
      {"byte 200 >> 3", true, Variant(std::uint8_t{200}), 3, Variant(std::uint8_t{25})},
      {"byte 1 << 8", false, Variant(std::uint8_t{1}), 8, Variant(std::uint8_t{0})},
      {"int 1 >> -2 is << 2", true, Variant(std::int16_t{1}), -2, Variant(std::int16_t{4})},
      {"int 8 << -2 is >> 2", false, Variant(std::int16_t{8}), -2, Variant(std::int16_t{2})},
      {"huge count", true, Variant(std::int16_t{-1}), INT32_MAX, Variant(std::int16_t{0})},
      {"most negative count", false, Variant(std::int32_t{-1}), INT32_MIN,
       Variant(std::int32_t{0})},
      {"count 0 keeps a text", true, Variant("abc"), 0, Variant("abc")},
      {"count 0 keeps a double", false, Variant(2.5), 0, Variant(2.5)},
  };
  for (const auto& c : cases) {
    Variant got = c.right ? RShift(c.value, c.count) : LShift(c.value, c.count);
    EXPECT_EQ(got, c.expected) << c.what;
    // The separate type() check catches a result that has the right value but is returned in a
    // different type from the input.
    EXPECT_EQ(got.type(), c.expected.type()) << c.what << ": the input type is kept";
  }
}

// A negative count swaps the direction: RShift(v, -n) must equal LShift(v, n), and the reverse,
// for positive, negative and large int values.
TEST(BinaryShift, NegativeCountsAreTheOtherShift) {
  for (std::int16_t v : {std::int16_t{1}, std::int16_t{-7}, std::int16_t{12345}}) {
    for (int n : {1, 2, 7, 15}) {
      EXPECT_EQ(RShift(Variant(v), -n), LShift(Variant(v), n));
      EXPECT_EQ(LShift(Variant(v), -n), RShift(Variant(v), n));
    }
  }
}

// Doubles, singles, texts, the empty Variant and booleans are all rejected even with a count of 1,
// and each error names in source the helper that was called.
TEST(BinaryShift, WrongTypesRaiseInvalidArgument) {
  struct Case {
    Variant value;
    bool right;
    const char* source;
  } cases[] = {
      {Variant(2.5), true, "BinaryShift.RShift"},
      {Variant(2.5), false, "BinaryShift.LShift"},
      {Variant(1.0f), true, "BinaryShift.RShift"},
      {Variant("7"), false, "BinaryShift.LShift"},
      {Variant(), true, "BinaryShift.RShift"},
      {Variant::FromBool(true), false, "BinaryShift.LShift"},
  };
  for (const auto& c : cases) {
    try {
      // If the call returns, no error was raised; ADD_FAILURE records this without leaving the
      // loop.
      c.right ? RShift(c.value, 1) : LShift(c.value, 1);
      ADD_FAILURE() << "no error for " << c.source;
    } catch (const host::HostError& e) {
      EXPECT_EQ(e.number(), -2147024809);
      EXPECT_EQ(e.source(), c.source);
      EXPECT_EQ(e.description(), "wrong data type");
    }
  }
  // A negative count reaches the other helper, which names itself.
  try {
    // RShift with -1 becomes LShift with 1, so the error source is the left-shift helper even
    // though RShift was called.
    RShift(Variant(2.5), -1);
    ADD_FAILURE();
  } catch (const host::HostError& e) {
    EXPECT_EQ(e.source(), "BinaryShift.LShift");
  }
}

// Both infinities and NaNs of either sign report kTrue. Zeros of both signs, the largest and
// lowest finite values and the smallest subnormal report kFalse.
TEST(IsNaNOrInfinity, ExponentAllOnes) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(IsNaNOrInfinity(inf), host::kTrue);
  EXPECT_EQ(IsNaNOrInfinity(-inf), host::kTrue);
  EXPECT_EQ(IsNaNOrInfinity(std::nan("")), host::kTrue);
  EXPECT_EQ(IsNaNOrInfinity(-std::nan("1")), host::kTrue);
  for (double finite :
       {0.0, -0.0, 1.0, -1e300, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::lowest()}) {
    EXPECT_EQ(IsNaNOrInfinity(finite), host::kFalse) << finite;
  }
}

}  // namespace
