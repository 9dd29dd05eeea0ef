// The timing of a HART serial line: 11 bits a character (start, 8 data, odd parity, stop) at
// 1200 bit/s, about 9.2 ms a character.
#pragma once

#include <chrono>
#include <cstddef>

namespace hartlink {

inline constexpr int kBitsPerCharacter = 11;
inline constexpr int kHartBitRate = 1200;

// The time `characters` characters take on a line of `bitRate` bit/s (none at 0).
inline std::chrono::microseconds LineTime(std::size_t characters, int bitRate = kHartBitRate) {
  if (bitRate <= 0) return std::chrono::microseconds(0);
  return std::chrono::microseconds(static_cast<long long>(characters) * kBitsPerCharacter *
                                   1000000LL / bitRate);
}

}  // namespace hartlink
