// Bit shifts on byte, 16-bit and 32-bit variants, and the non-finite test.
#pragma once

#include <cstdint>

#include "host/variant.h"

namespace ktr::util {

// Logical shifts that keep the input's type; a count at or beyond the width gives 0 of that
// type, a negative count shifts the other way, a count of 0 returns any value unchanged.
// Any other type raises "wrong data type" (invalid argument).
host::Variant RShift(const host::Variant& value, std::int32_t count);
host::Variant LShift(const host::Variant& value, std::int32_t count);

// True (-1) when all eleven exponent bits of x are set: an infinity or a NaN.
host::VBool IsNaNOrInfinity(double x);

}  // namespace ktr::util
