// Measuring tool for the figures Google Benchmark cannot take:
//
//   ktr_perf dataset               the data set of the measurements and what a refresh reports
//   ktr_perf calls                 the engine calls of a full refresh, by operation
//   ktr_perf callgrind             one full refresh per part, each between callgrind's
//                                  zero/dump requests (run under valgrind --tool=callgrind,
//                                  see scripts/bench-callgrind.sh)
//   ktr_memory memory [N]          resident memory and live C++ allocations: after start-up, after
//   one full
//                                  describe, after the first refresh and after N refreshes
//                                  (default 10000) in one process
//   ktr_perf refresh [N]           N full refreshes and nothing else (for valgrind)
//   ktr_perf traffic               HART traffic of upload and download against its lower bound
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/live_count.h"
#include "bench/world.h"

namespace ktrbench {
int TrafficReport();  // traffic_report.cpp

namespace {

// Prints every engine value with its formatted content, then the number of values and each
// diagnostic string the world holds for a full refresh.
int Dataset() {
  auto& w = TheWorld();
  for (const auto& [name, value] : w.engine->Values()) {
    std::printf("%-48s %s\n", name.c_str(), engine::FormatVariant(value).c_str());
  }
  std::printf("\n%zu values; a full refresh reports %zu diagnostics\n", w.engine->Values().size(),
              w.diagnostics.size());
  for (const auto& d : w.diagnostics) std::printf("  %s\n", d.c_str());
  return 0;
}

// Tallies each name across all tapes, so an operation named 3 times in one tape and twice in
// another shows 5.
int Calls() {
  auto& w = TheWorld();
  std::map<std::string, std::size_t> count;
  for (const auto& t : w.tapes) {
    for (const auto& n : t.names) ++count[n];
  }
  // Pairs are stored count first so that sorting orders by count, with the name breaking ties.
  std::vector<std::pair<std::size_t, std::string>> sorted;
  for (const auto& [n, c] : count) sorted.emplace_back(c, n);
  // Sorting through reverse iterators puts the largest count first; equal counts come out in
  // reverse name order.
  std::sort(sorted.rbegin(), sorted.rend());
  for (const auto& [c, n] : sorted) std::printf("%8zu  %s\n", c, n.c_str());
  std::printf("%8zu  engine calls in a full refresh of %zu items\n", w.recordedCalls,
              w.items.size());
  return 0;
}

// For the whole item list (kind -1, labelled all) and then each kind in kKinds, runs four passes
// (component, replay, loop, null), each in its own zeroed callgrind window, then prints the call
// counts each part covers.
int Callgrind() {
  auto& w = TheWorld();
  Slots slots;
  std::vector<std::pair<std::int32_t, const char*>> parts{{-1, "all"}};
  for (const auto& k : kKinds) parts.emplace_back(k.kind, k.label);
  for (const auto& [kind, label] : parts) {
    const auto positions = Positions(w, kind);
    {
      // Objects are made before the counters are zeroed, so their creation stays out of the dumped
      // figures, and each pass starts from its own new set.
      auto roots = FreshObjects(w, positions, 1);
      CALLGRIND_ZERO_STATS;
      ComponentPass(w, positions, 1, roots);
      const std::string dump = std::string("component ") + label;
      CALLGRIND_DUMP_STATS_AT(dump.c_str());
    }
    {
      auto roots = FreshObjects(w, positions, 1);
      CALLGRIND_ZERO_STATS;
      ReplayPass(w, positions, 1, roots, slots);
      const std::string dump = std::string("replay ") + label;
      CALLGRIND_DUMP_STATS_AT(dump.c_str());
    }
    {
      auto roots = FreshObjects(w, positions, 1);
      CALLGRIND_ZERO_STATS;
      LoopPass(w, positions, 1, roots, slots);
      const std::string dump = std::string("loop ") + label;
      CALLGRIND_DUMP_STATS_AT(dump.c_str());
    }
    {
      // The null pass takes its objects from NullObjects instead of FreshObjects.
      auto roots = NullObjects(w, positions, 1);
      CALLGRIND_ZERO_STATS;
      NullPass(w, positions, 1, roots);
      const std::string dump = std::string("null ") + label;
      CALLGRIND_DUMP_STATS_AT(dump.c_str());
    }
  }
  std::printf("calls %zu null-calls %zu items %zu\n", w.recordedCalls, w.nullCalls, w.items.size());
  for (const auto& [kind, label] : parts) {
    std::size_t calls = 0;
    std::size_t nullCalls = 0;
    auto positions = Positions(w, kind);
    for (auto i : positions) {
      // Positions index tapes and nullTapes alike, so a part's count is the sum of ops over its
      // positions.
      calls += w.tapes[i].ops.size();
      nullCalls += w.nullTapes[i].ops.size();
    }
    std::printf("part %s items %zu calls %zu null-calls %zu\n", label, positions.size(), calls,
                nullCalls);
  }
  return 0;
}

// Describes all positions once on fresh objects; a nonzero ComponentPass result ends the process
// with status 1 instead of letting a failed description into the figures.
void FullRefresh(World& w, const std::vector<std::size_t>& all) {
  auto roots = FreshObjects(w, all, 1);
  if (ComponentPass(w, all, 1, roots) != 0) {
    std::fprintf(stderr, "ktr_perf: a description failed\n");
    std::exit(1);
  }
}

void Show(const char* what, const Memory& m, const Live& l) {
  std::printf("%-32s rss %6ld KiB  peak %6ld KiB  live C++ blocks %7ld, bytes %9ld\n", what,
              m.rssKiB, m.peakKiB, l.blocks, l.bytes);
}

// Takes memory and live-allocation snapshots at start, after the world is built, after one
// describe, after a second full refresh and after n further refreshes, then prints them with
// growth figures.
int MemoryRun(long n) {
  if (!LiveCounted()) {
    std::printf("(this build does not count allocations: use ktr_memory for the live counts)\n");
  }
  const Memory start = MemoryNow();
  const Live startLive = LiveNow();
  World w = PlainWorld();
  const Memory loaded = MemoryNow();
  const Live loadedLive = LiveNow();
  const auto all = Positions(w, -1);
  std::vector<std::pair<long, Live>> checkpoints;
  // One checkpoint per thousand refreshes plus the last: n = 2500 records 1000, 2000 and 2500,
  // within the reserved 4, so the vector does not grow inside the measured loop.
  checkpoints.reserve(static_cast<std::size_t>(n / 1000 + 2));
  // One full describe of everything, as `describe --all` does.
  FullRefresh(w, all);
  const Memory described = MemoryNow();
  const Live describedLive = LiveNow();
  // This second pass is the baseline the growth line compares against, separating later growth
  // from what the first describe left.
  FullRefresh(w, all);
  const Memory first = MemoryNow();
  const Live firstLive = LiveNow();
  const std::size_t diagFirst = w.engine->Diagnostics().size();
  for (long i = 1; i <= n; ++i) {
    FullRefresh(w, all);
    // i == n adds a final checkpoint when n is not a multiple of 1000; when it is, both conditions
    // name the same iteration and one entry is added.
    if (i % 1000 == 0 || i == n) checkpoints.emplace_back(i, LiveNow());
  }
  const Memory after = MemoryNow();
  const Live afterLive = LiveNow();
  const std::size_t diagAfter = w.engine->Diagnostics().size();
  Show("process start", start, startLive);
  Show("loaded, registered, data set", loaded, loadedLive);
  Show("after one full describe", described, describedLive);
  Show("after the first refresh", first, firstLive);
  Show(("after " + std::to_string(n) + " more refreshes").c_str(), after, afterLive);
  for (const auto& [i, l] : checkpoints) {
    std::printf("  after %6ld more: live C++ blocks %7ld, bytes %9ld\n", i, l.blocks, l.bytes);
  }
  std::printf("growth after the first refresh: rss %+ld KiB, live blocks %+ld, live bytes %+ld\n",
              after.rssKiB - first.rssKiB, afterLive.blocks - firstLive.blocks,
              afterLive.bytes - firstLive.bytes);
  // n + 2 counts the describe and the baseline refresh along with the n loop refreshes.
  std::printf("peak rss: %ld KiB for one full describe, %ld KiB after %ld refreshes\n",
              described.peakKiB, after.peakKiB, n + 2);
  std::printf("engine diagnostics kept: %zu after the first refresh, %zu after the last\n",
              diagFirst, diagAfter);
  return 0;
}

int RefreshRun(long n) {
  World w = PlainWorld();
  const auto all = Positions(w, -1);
  for (long i = 0; i < n; ++i) FullRefresh(w, all);
  std::printf("%ld full refreshes of %zu items\n", n, w.items.size());
  return 0;
}

}  // namespace
}  // namespace ktrbench

int main(int argc, char** argv) {
  // A missing mode gives an empty string, which matches no mode and falls through to the usage
  // message with status 2.
  const std::string mode = argc > 1 ? argv[1] : "";
  // A missing count is -1, so each mode picks its default; strtol turns a non-numeric argument
  // into 0, which runs memory or refresh with no loop refreshes.
  const long n = argc > 2 ? std::strtol(argv[2], nullptr, 10) : -1;
  try {
    if (mode == "dataset") return ktrbench::Dataset();
    if (mode == "calls") return ktrbench::Calls();
    if (mode == "traffic") return ktrbench::TrafficReport();
    if (mode == "callgrind") return ktrbench::Callgrind();
    if (mode == "memory") return ktrbench::MemoryRun(n < 0 ? 10000 : n);
    if (mode == "refresh") return ktrbench::RefreshRun(n < 0 ? 100 : n);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ktr_perf: %s\n", e.what());
    return 1;
  }
  std::fprintf(
      stderr, "usage: ktr_perf dataset | calls | callgrind | memory [N] | refresh [N] | traffic\n");
  return 2;
}
