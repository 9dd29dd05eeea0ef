// SHA-256 of a byte string, as 64 lower-case hexadecimal digits: the fingerprint a
// configuration report gives for the data set it was made from.
#pragma once

#include <string>

namespace hartdd {

std::string Sha256Hex(const std::string& bytes);

}  // namespace hartdd
