/*
 * Suggests names close to a mistyped one and words the suggestion as a sentence. NearNames scores
 * each candidate with the case-blind edit count from Distance, falls back to a substring match,
 * and sorts by score while keeping the given order among equal scores. DidYouMean then joins the
 * chosen names with the run's word for "or" through Say.
 */
#include "cli/near_names.h"

#include <algorithm>
#include <cctype>

#include "cli/messages.h"

namespace hartdd {

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Edits (insert, delete, replace, swap of neighbours) from a to b, ignoring case; stops
// counting past `limit`.
std::size_t Distance(const std::string& a, const std::string& b, std::size_t limit) {
  const std::size_t n = a.size(), m = b.size();
  // When the lengths alone differ by more than limit, no alignment can come within it, so limit +
  // 1 is returned without building the table.
  if ((n > m ? n - m : m - n) > limit) return limit + 1;
  std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // A swap of two neighbouring letters counts as one edit, so "tere" to "tree" is 1, not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[n][m];
}

}  // namespace

std::vector<std::string> NearNames(const std::string& typed, const std::vector<std::string>& names,
                                   std::size_t most) {
  // Empty input has nothing to match, and the 200-character cap bounds the size of the distance
  // table.
  if (typed.empty() || typed.size() > 200) return {};
  const std::string want = Lower(typed);
  // Allowed edits grow with the length: 1 for short words, up to a third of a long one.
  const std::size_t limit = std::max<std::size_t>(1, want.size() / 3);
  std::vector<std::pair<std::size_t, std::string>> scored;
  for (const auto& name : names) {
    if (name == typed) continue;
    const std::string have = Lower(name);
    std::size_t score = 0;
    if (have == want) {
      score = 0;
    } else if (const std::size_t d = Distance(want, have, limit); d <= limit) {
      score = d;
    } else if (want.size() >= 3 && have.find(want) != std::string::npos) {
      score = limit + 1 + (have.rfind(want, 0) == 0 ? 0 : 1);
    } else {
      continue;
    }
    scored.emplace_back(score, name);
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (const auto& [score, name] : scored) {
    // A name listed twice in names is suggested once; with most == 0 the result is empty.
    if (std::find(out.begin(), out.end(), name) != out.end()) continue;
    if (out.size() == most) break;
    out.push_back(name);
  }
  return out;
}

std::string DidYouMean(const std::vector<std::string>& near) {
  if (near.empty()) return "";
  std::string list;
  for (std::size_t i = 0; i < near.size(); ++i) {
    if (i > 0) list += i + 1 == near.size() ? " " + Say("or") + " " : ", ";
    list += near[i];
  }
  return "; " + Say("did you mean %s?", {list});
}

}  // namespace hartdd
