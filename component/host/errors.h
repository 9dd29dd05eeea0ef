// The error an engine operation (or a value used in a way its type does not allow) raises.
// It travels through the component unchanged; the interface boundary turns it into a 32-bit
// result code with number, source and description kept for the caller.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace host {

// Standard result numbers, as signed 32-bit values.
inline constexpr std::int32_t kInvalidArgument = -2147024809;     // 0x80070057
inline constexpr std::int32_t kTypeMismatch = -2147352571;        // 0x80020005
inline constexpr std::int32_t kOverflow = -2147352566;            // 0x8002000A
inline constexpr std::int32_t kNoInterface = -2147467262;         // 0x80004002
inline constexpr std::int32_t kUnspecifiedFailure = -2147467259;  // 0x80004005
inline constexpr std::int32_t kOutOfMemory = -2147024882;         // 0x8007000E
inline constexpr std::int32_t kNotFound = -2147352567;            // 0x80020009 (exception occurred)

class HostError : public std::runtime_error {
 public:
  HostError(std::int32_t number, std::string source, const std::string& description)
      : std::runtime_error(description), number_(number), source_(std::move(source)) {}
  std::int32_t number() const { return number_; }
  const std::string& source() const { return source_; }
  std::string description() const { return what(); }

 private:
  std::int32_t number_;
  std::string source_;
};

}  // namespace host
