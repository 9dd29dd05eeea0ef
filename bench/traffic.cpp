/*
 * Measures and bounds HART line traffic. Traffic sums the wire bytes of recorded exchanges, and
 * CountingLink sits in front of another FrameLink, forwarding each request and recording its
 * command, first data byte and frame sizes. MinimumCover builds a Search over the candidates whose
 * carried variables are wanted, then runs an exact branch-and-bound. The search finds the fewest
 * candidates that carry every coverable wanted variable, breaking ties by fewest wire bytes.
 */
#include "bench/traffic.h"

#include <algorithm>
#include <limits>
#include <map>

#include "hart/wire.h"

namespace ktrbench {

std::size_t Traffic::WireBytes() const {
  std::size_t n = 0;
  for (const auto& x : exchanges) n += x.WireBytes();
  return n;
}

void Traffic::Add(const Traffic& other) {
  exchanges.insert(exchanges.end(), other.exchanges.begin(), other.exchanges.end());
}

// The reply is fetched before recording. A request that does not parse is still counted, with
// command and selector -1, and an empty body gives selector -1.
std::vector<std::uint8_t> CountingLink::Exchange(const std::vector<std::uint8_t>& request) {
  auto reply = inner_->Exchange(request);
  auto frame = hart::ParseFrame(request);
  ktrbench::Exchange x;
  x.command = frame ? frame->command : -1;
  x.selector = frame && !frame->body.empty() ? frame->body[0] : -1;
  x.request = request.size();
  x.reply = reply.size();
  traffic.exchanges.push_back(x);
  return reply;
}

namespace {

// Exact search: branch on the uncarried variable with the fewest carriers.
class Search {
 public:
  // Only wanted variables get carrier lists, so the universe holds just the wanted variables some
  // candidate carries, and uncarried ones never stall the search.
  Search(const std::set<std::string>& wanted, const std::vector<Candidate>& candidates)
      : candidates_(candidates) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      for (const auto& v : candidates[i].carries) {
        if (wanted.count(v)) carriers_[v].push_back(i);
      }
    }
    for (const auto& [v, list] : carriers_) universe_.insert(v);
  }
  const std::set<std::string>& Universe() const { return universe_; }

  std::vector<std::size_t> Run() {
    std::vector<std::size_t> chosen;
    Step(universe_, chosen, 0);
    return best_;
  }

 private:
  std::size_t Bytes(std::size_t i) const { return candidates_[i].exchange.WireBytes(); }

  bool Better(std::size_t count, std::size_t bytes) const {
    return count < bestCount_ || (count == bestCount_ && bytes < bestBytes_);
  }

  // `open` holds the variables still uncarried. Each call branches on the open variable with the
  // fewest carriers, trying each carrier in turn.
  void Step(const std::set<std::string>& open, std::vector<std::size_t>& chosen,
            std::size_t bytes) {
    if (open.empty()) {
      if (Better(chosen.size(), bytes)) {
        best_ = chosen;
        bestCount_ = chosen.size();
        bestBytes_ = bytes;
      }
      return;
    }
    // No set of this many more transactions can do better.
    std::size_t widest = 1;
    for (const auto& v : open) {
      for (auto i : carriers_.at(v)) {
        std::size_t n = 0;
        for (const auto& c : candidates_[i].carries) n += open.count(c);
        widest = std::max(widest, n);
      }
    }
    // Each further transaction covers at most `widest` open variables, so at least
    // ceil(open/widest) more are needed. For example, 7 open with widest 3 needs 3 more.
    const std::size_t atLeast = chosen.size() + (open.size() + widest - 1) / widest;
    // This is strict, so a branch that can only tie the best count is kept, since it may still win
    // on bytes.
    if (atLeast > bestCount_) return;
    const std::string* pick = nullptr;
    for (const auto& v : open) {
      if (!pick || carriers_.at(v).size() < carriers_.at(*pick).size()) pick = &v;
    }
    for (auto i : carriers_.at(*pick)) {
      std::set<std::string> rest;
      for (const auto& v : open) {
        if (!candidates_[i].carries.count(v)) rest.insert(v);
      }
      chosen.push_back(i);
      Step(rest, chosen, bytes + Bytes(i));
      chosen.pop_back();
    }
  }

  const std::vector<Candidate>& candidates_;
  std::map<std::string, std::vector<std::size_t>> carriers_;
  std::set<std::string> universe_;
  std::vector<std::size_t> best_;
  std::size_t bestCount_ = std::numeric_limits<std::size_t>::max();
  std::size_t bestBytes_ = std::numeric_limits<std::size_t>::max();
};

}  // namespace

Cover MinimumCover(const std::vector<std::string>& wanted,
                   const std::vector<Candidate>& candidates) {
  const std::set<std::string> want(wanted.begin(), wanted.end());
  Search search(want, candidates);
  Cover out;
  for (const auto& v : want) {
    if (!search.Universe().count(v)) out.uncarried.insert(v);
  }
  for (auto i : search.Run()) {
    // The pointers point into `candidates`, which must outlive the returned Cover.
    out.chosen.push_back(&candidates[i]);
    out.traffic.exchanges.push_back(candidates[i].exchange);
  }
  return out;
}

}  // namespace ktrbench
