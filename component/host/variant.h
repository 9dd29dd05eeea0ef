// Live values exchanged with the engine, modelled on the automation variant.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "host/errors.h"

namespace host {

// Engine booleans are 16-bit: true is -1, false is 0.
using VBool = std::int16_t;
inline constexpr VBool kTrue = -1;
inline constexpr VBool kFalse = 0;
inline constexpr VBool ToVBool(bool b) { return b ? kTrue : kFalse; }

// A HART date: day, month and year minus 1900, one byte each.
struct Date {
  std::uint8_t day = 0;
  std::uint8_t month = 0;
  std::uint8_t yearSince1900 = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

class Variant {
 public:
  enum class Type { Empty, Bool, Byte, Int16, Int32, Float, Double, String, Date };

  Variant() = default;
  static Variant FromBool(bool b) { return Variant(Storage(std::in_place_index<1>, b)); }
  Variant(std::uint8_t v) : v_(std::in_place_index<2>, v) {}
  Variant(std::int16_t v) : v_(std::in_place_index<3>, v) {}
  Variant(std::int32_t v) : v_(std::in_place_index<4>, v) {}
  Variant(float v) : v_(std::in_place_index<5>, v) {}
  Variant(double v) : v_(std::in_place_index<6>, v) {}
  Variant(std::string v) : v_(std::in_place_index<7>, std::move(v)) {}
  Variant(const char* v) : v_(std::in_place_index<7>, std::string(v)) {}
  Variant(Date v) : v_(std::in_place_index<8>, v) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool IsEmpty() const { return type() == Type::Empty; }
  bool IsNumeric() const {
    switch (type()) {
      case Type::Empty:
      case Type::Bool:
      case Type::Byte:
      case Type::Int16:
      case Type::Int32:
      case Type::Float:
      case Type::Double:
        return true;
      default:
        return false;
    }
  }

  // The value as a number; empty reads as 0 and true as -1. A text or a date is not a number:
  // that is a type-mismatch error raised to the engine.
  double AsDouble() const {
    switch (type()) {
      case Type::Empty:
        return 0.0;
      case Type::Bool:
        return std::get<1>(v_) ? -1.0 : 0.0;
      case Type::Byte:
        return std::get<2>(v_);
      case Type::Int16:
        return std::get<3>(v_);
      case Type::Int32:
        return std::get<4>(v_);
      case Type::Float:
        return std::get<5>(v_);
      case Type::Double:
        return std::get<6>(v_);
      default:
        throw HostError(kTypeMismatch, "Variant", "Type mismatch: the value is not a number");
    }
  }

  // Integral view used by comparisons with integer constants. Non-finite or out-of-range
  // numbers are an overflow error, never undefined behaviour.
  std::int64_t AsInt64() const {
    const double d = AsDouble();
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) {
      throw HostError(kOverflow, "Variant", "Overflow: the value does not fit an integer");
    }
    return static_cast<std::int64_t>(d);
  }

  // Equality with an integer constant, as a condition compares a live value.
  bool NumberEquals(std::int64_t constant) const {
    return AsDouble() == static_cast<double>(constant);
  }

  // A stored single-precision value exactly as stored (its bit pattern kept, a signalling NaN
  // stays one); any other number converted.
  float AsFloat() const {
    return type() == Type::Float ? std::get<5>(v_) : static_cast<float>(AsDouble());
  }

  const std::string& AsString() const {
    if (type() != Type::String) {
      throw HostError(kTypeMismatch, "Variant", "Type mismatch: the value is not a text");
    }
    return std::get<7>(v_);
  }
  const Date& AsDate() const {
    if (type() != Type::Date) {
      throw HostError(kTypeMismatch, "Variant", "Type mismatch: the value is not a date");
    }
    return std::get<8>(v_);
  }
  bool AsBool() const { return std::get<1>(v_); }

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  using Storage = std::variant<std::monostate, bool, std::uint8_t, std::int16_t, std::int32_t,
                               float, double, std::string, Date>;
  explicit Variant(Storage s) : v_(std::move(s)) {}
  Storage v_;
};

}  // namespace host
