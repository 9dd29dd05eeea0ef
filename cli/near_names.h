// Names near a mistyped one, for the "did you mean" of an unknown subcommand or item name.
#pragma once

#include <string>
#include <vector>

namespace hartdd {

// Up to `most` of `names` close to `typed`: the same name in another case first, then those
// a few edits away (fewer edits first), then those `typed` begins or is contained in.
std::vector<std::string> NearNames(const std::string& typed, const std::vector<std::string>& names,
                                   std::size_t most = 3);

// "; did you mean tree?" / "; did you mean a, b or c?" in the run's language; "" for none.
std::string DidYouMean(const std::vector<std::string>& near);

}  // namespace hartdd
