#include "util/binary_shift.h"

#include <cstring>

#include "host/errors.h"

namespace ktr::util {

namespace {

[[noreturn]] void WrongType(const char* source) {
  throw host::HostError(host::kInvalidArgument, source, "wrong data type");
}

// The shifts work on the unsigned bit pattern of the given width, which is exactly the
// quotient/mask arithmetic of the device procedures without any overflow.
template <class T, class U>
T ShiftPattern(T value, std::int32_t count, bool left) {
  constexpr int kWidth = static_cast<int>(sizeof(T) * 8);
  if (count >= kWidth) return T{0};
  U bits = static_cast<U>(value);
  bits = left ? static_cast<U>(bits << count) : static_cast<U>(bits >> count);
  return static_cast<T>(bits);
}

host::Variant Shift(const host::Variant& value, std::int32_t count, bool left) {
  const char* source = left ? "BinaryShift.LShift" : "BinaryShift.RShift";
  if (count < 0) {
    // The negated count is positive, so this ends after one step. The most negative count
    // cannot be negated and is beyond every width anyway.
    std::int32_t back = count == INT32_MIN ? INT32_MAX : -count;
    return Shift(value, back, !left);
  }
  if (count == 0) return value;
  switch (value.type()) {
    case host::Variant::Type::Byte: {
      auto v = static_cast<std::uint8_t>(value.AsDouble());
      return host::Variant(ShiftPattern<std::uint8_t, std::uint8_t>(v, count, left));
    }
    case host::Variant::Type::Int16: {
      auto v = static_cast<std::int16_t>(value.AsDouble());
      return host::Variant(ShiftPattern<std::int16_t, std::uint16_t>(v, count, left));
    }
    case host::Variant::Type::Int32: {
      auto v = static_cast<std::int32_t>(value.AsDouble());
      return host::Variant(ShiftPattern<std::int32_t, std::uint32_t>(v, count, left));
    }
    default:
      WrongType(source);
  }
}

}  // namespace

host::Variant RShift(const host::Variant& value, std::int32_t count) {
  return Shift(value, count, false);
}

host::Variant LShift(const host::Variant& value, std::int32_t count) {
  return Shift(value, count, true);
}

host::VBool IsNaNOrInfinity(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  auto high = static_cast<std::uint32_t>(bits >> 32);
  return host::ToVBool((high & 0x7FF00000u) == 0x7FF00000u);
}

}  // namespace ktr::util
