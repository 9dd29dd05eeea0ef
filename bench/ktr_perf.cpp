// Measuring tool for the figures Google Benchmark cannot take:
//
//   ktr_perf dataset               the data set of the measurements and what a refresh reports
//   ktr_perf callgrind             one full refresh per part, each between callgrind's
//                                  zero/dump requests (run under valgrind --tool=callgrind,
//                                  see scripts/bench-callgrind.sh)
//   ktr_perf memory [N]            resident and heap memory: after start-up, after one full
//                                  describe, after the first refresh and after N refreshes
//                                  (default 10000) in one process
//   ktr_perf refresh [N]           N full refreshes and nothing else (for valgrind, heaptrack)
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/world.h"

namespace ktrbench {
namespace {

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

int Callgrind() {
  auto& w = TheWorld();
  Slots slots;
  std::vector<std::pair<std::int32_t, const char*>> parts{{-1, "all"}};
  for (const auto& k : kKinds) parts.emplace_back(k.kind, k.label);
  for (const auto& [kind, label] : parts) {
    const auto positions = Positions(w, kind);
    {
      auto roots = FreshObjects(w, positions, 1);
      CALLGRIND_ZERO_STATS;
      ComponentPass(w, positions, 1, roots);
      CALLGRIND_DUMP_STATS_AT((std::string("component ") + label).c_str());
    }
    {
      auto roots = FreshObjects(w, positions, 1);
      CALLGRIND_ZERO_STATS;
      ReplayPass(w, positions, 1, roots, slots);
      CALLGRIND_DUMP_STATS_AT((std::string("replay ") + label).c_str());
    }
    {
      auto roots = NullObjects(w, positions, 1);
      CALLGRIND_ZERO_STATS;
      NullPass(w, positions, 1, roots);
      CALLGRIND_DUMP_STATS_AT((std::string("null ") + label).c_str());
    }
  }
  std::printf("calls %zu null-calls %zu items %zu\n", w.recordedCalls, w.nullCalls, w.items.size());
  for (const auto& [kind, label] : parts) {
    std::size_t calls = 0;
    std::size_t nullCalls = 0;
    auto positions = Positions(w, kind);
    for (auto i : positions) {
      calls += w.tapes[i].ops.size();
      nullCalls += w.nullTapes[i].ops.size();
    }
    std::printf("part %s items %zu calls %zu null-calls %zu\n", label, positions.size(), calls,
                nullCalls);
  }
  return 0;
}

void FullRefresh(World& w, const std::vector<std::size_t>& all) {
  auto roots = FreshObjects(w, all, 1);
  if (ComponentPass(w, all, 1, roots) != 0) {
    std::fprintf(stderr, "ktr_perf: a description failed\n");
    std::exit(1);
  }
}

void Show(const char* what, const Memory& m) {
  std::printf("%-34s rss %7ld KiB  peak %7ld KiB  heap %10ld bytes\n", what, m.rssKiB, m.peakKiB,
              m.heapBytes);
}

int MemoryRun(long n) {
  const Memory start = MemoryNow();
  auto e = LoadEngine();
  LoadDataSet(*e);
  const Memory loaded = MemoryNow();
  // One full describe of everything, as `describe --all` does.
  World w;
  w.engine = std::move(e);
  w.dm = &w.engine->component().model();
  w.kernel = w.engine->KernelObject();
  w.model = w.engine->ModelObject();
  w.items = ItemsOf(*w.engine, -1);
  const auto all = Positions(w, -1);
  FullRefresh(w, all);
  const Memory described = MemoryNow();
  FullRefresh(w, all);
  const Memory first = MemoryNow();
  const std::size_t diagFirst = w.engine->Diagnostics().size();
  for (long i = 0; i < n; ++i) FullRefresh(w, all);
  const Memory after = MemoryNow();
  const std::size_t diagAfter = w.engine->Diagnostics().size();
  Show("process start", start);
  Show("loaded, registered, data set", loaded);
  Show("after one full describe", described);
  Show("after the first refresh", first);
  Show(("after " + std::to_string(n) + " more refreshes").c_str(), after);
  std::printf("growth after the first refresh: rss %+ld KiB, heap %+ld bytes\n",
              after.rssKiB - first.rssKiB, after.heapBytes - first.heapBytes);
  std::printf("engine diagnostics kept: %zu after the first refresh, %zu after the last\n",
              diagFirst, diagAfter);
  return 0;
}

int RefreshRun(long n) {
  auto& w = TheWorld();
  const auto all = Positions(w, -1);
  for (long i = 0; i < n; ++i) FullRefresh(w, all);
  std::printf("%ld full refreshes of %zu items\n", n, w.items.size());
  return 0;
}

}  // namespace
}  // namespace ktrbench

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const long n = argc > 2 ? std::strtol(argv[2], nullptr, 10) : -1;
  try {
    if (mode == "dataset") return ktrbench::Dataset();
    if (mode == "callgrind") return ktrbench::Callgrind();
    if (mode == "memory") return ktrbench::MemoryRun(n < 0 ? 10000 : n);
    if (mode == "refresh") return ktrbench::RefreshRun(n < 0 ? 100 : n);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ktr_perf: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: ktr_perf dataset | callgrind | memory [N] | refresh [N]\n");
  return 2;
}
