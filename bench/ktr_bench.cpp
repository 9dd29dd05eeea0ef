// The performance figures of the component, each next to its goal.
//
//   Describe/<kind>  a: descriptions through the component, on the reference engine
//   Replay/<kind>    b: the same engine calls replayed with no component code (the floor)
//   Null/all         the component against an engine whose every operation does nothing
//   ReplayLoop/all   the replay loop with every call doing nothing (part of b)
//   Startup          load the library, create the engine, register all items
//   Register         create the engine and register all items (library already loaded)
//   LoadDataSet/<n>  load a data set whose device member holds n members more (a file built
//                    to be slow to read): the time per member stays flat when loading is linear
//
// Each timed iteration covers at least ~600 descriptions; the objects the engine hands to
// the descriptions are made before the clock starts and dropped after it stops, alike on both
// sides. Timings on a shared machine are noisy: the summary uses the fastest of the
// repetitions; instruction counts (scripts/bench-callgrind.sh) are the stable figures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/world.h"
#include "engine/dataset.h"

namespace ktrbench {
namespace {

int RepsFor(std::size_t items) {
  return static_cast<int>(
      std::max<std::size_t>(1, (600 + items - 1) / std::max<std::size_t>(items, 1)));
}

std::vector<std::size_t> PositionsFor(std::int64_t kind) {
  return Positions(TheWorld(), static_cast<std::int32_t>(kind));
}

void Describe(benchmark::State& state) {
  auto& w = TheWorld();
  const auto positions = PositionsFor(state.range(0));
  const int reps = RepsFor(positions.size());
  for (auto _ : state) {
    auto roots = FreshObjects(w, positions, reps);
    const auto t0 = NowNs();
    int failed = ComponentPass(w, positions, reps, roots);
    const auto t1 = NowNs();
    state.SetIterationTime(static_cast<double>(t1 - t0) * 1e-9);
    if (failed) state.SkipWithError("a description failed");
  }
  state.counters["descriptions"] = static_cast<double>(positions.size() * reps);
}

// The tapes of the items of `kind` (-1: all) run by `pass`, timed over the pass alone.
template <class Pass>
void Replayed(benchmark::State& state, std::int64_t kind, Pass pass) {
  auto& w = TheWorld();
  const auto positions = PositionsFor(kind);
  const int reps = RepsFor(positions.size());
  Slots slots;
  for (auto _ : state) {
    auto roots = FreshObjects(w, positions, reps);
    const auto t0 = NowNs();
    pass(w, positions, reps, roots, slots);
    const auto t1 = NowNs();
    state.SetIterationTime(static_cast<double>(t1 - t0) * 1e-9);
  }
  state.counters["descriptions"] = static_cast<double>(positions.size() * reps);
}

void ReplayBench(benchmark::State& state) { Replayed(state, state.range(0), ReplayPass); }

void NullBench(benchmark::State& state) {
  auto& w = TheWorld();
  const auto positions = PositionsFor(-1);
  const int reps = RepsFor(positions.size());
  auto roots = NullObjects(w, positions, reps);
  for (auto _ : state) {
    const auto t0 = NowNs();
    NullPass(w, positions, reps, roots);
    const auto t1 = NowNs();
    state.SetIterationTime(static_cast<double>(t1 - t0) * 1e-9);
  }
  state.counters["descriptions"] = static_cast<double>(positions.size() * reps);
}

// The replay loop itself: the tapes of a full refresh with every call doing nothing.
void ReplayLoop(benchmark::State& state) { Replayed(state, -1, LoopPass); }

void Startup(benchmark::State& state) {
  const std::string path = engine::Component::DefaultPath();
  for (auto _ : state) {
    const auto t0 = NowNs();
    auto e = std::make_unique<engine::Engine>(engine::Component::LoadFile(path));
    e->Register();
    const auto t1 = NowNs();
    state.SetIterationTime(static_cast<double>(t1 - t0) * 1e-9);
    if (e->Items().size() != 280) state.SkipWithError("not 280 items registered");
  }
}

void RegisterOnly(benchmark::State& state) {
  auto component = engine::Component::LoadFile(engine::Component::DefaultPath());
  for (auto _ : state) {
    const auto t0 = NowNs();
    engine::Engine e(component);
    e.Register();
    const auto t1 = NowNs();
    state.SetIterationTime(static_cast<double>(t1 - t0) * 1e-9);
  }
}

// A data set of the factory configuration whose device member holds `extra` members more.
void LoadDataSet(benchmark::State& state) {
  auto component = engine::Component::LoadFile(engine::Component::DefaultPath());
  engine::Engine e(component);
  e.Register();
  std::string text = engine::DataSetText(e);
  std::string members;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    members += "\"m" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  }
  text.insert(text.find("\"device\": {") + 11, members);
  char path[] = "/tmp/hartdd-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  ::close(fd);
  std::ofstream(path) << text;
  for (auto _ : state) {
    const auto t0 = NowNs();
    engine::LoadDataSet(e, path);
    const auto t1 = NowNs();
    state.SetIterationTime(static_cast<double>(t1 - t0) * 1e-9);
  }
  ::unlink(path);
  state.counters["descriptions"] = static_cast<double>(state.range(0));
}

void KindArgs(benchmark::internal::Benchmark* b) {
  b->Arg(-1);
  for (const auto& k : kKinds) b->Arg(k.kind);
}

BENCHMARK(Describe)->Apply(KindArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplayBench)
    ->Name("Replay")
    ->Apply(KindArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(NullBench)->Name("Null/all")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplayLoop)->Name("ReplayLoop/all")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Startup)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(RegisterOnly)->Name("Register")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadDataSet)->Arg(5000)->Arg(80000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Keeps the fastest time per description (or per run) of each benchmark across repetitions.
// On the console only the medians; with --benchmark_repetitions=1, every run.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_Tabular) {}
  std::map<std::string, double> best;  // ns per description, or per run
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const auto& r : runs) {
      if (r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median" : r.repetitions <= 1) {
        shown.push_back(r);
      }
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
      double ns = r.real_accumulated_time / static_cast<double>(r.iterations) * 1e9;
      auto it = r.counters.find("descriptions");
      if (it != r.counters.end() && it->second.value > 0) ns /= it->second.value;
      auto name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      auto [pos, fresh] = best.emplace(name, ns);
      if (!fresh) pos->second = std::min(pos->second, ns);
    }
  }
};

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

std::string ArgOf(std::int32_t kind) { return std::to_string(kind); }

void Summary(const Collector& c) {
  auto& w = TheWorld();
  auto get = [&](const std::string& name) {
    auto it = c.best.find(name);
    return it == c.best.end() ? -1.0 : it->second;
  };
  std::printf(
      "\n== 1. Description cost against its floor (goal: a/b <= 1.3; fastest repetition)\n");
  std::printf("   replay verified: %s (%zu engine log lines of a full refresh identical)\n",
              w.replayMatches ? "yes" : "NO", w.comparedLines);
  if (!w.diagnostics.empty()) {
    std::printf("   note: the refresh reported %zu diagnostics\n", w.diagnostics.size());
  }
  std::printf("   %-12s %6s %8s %10s %16s %16s %7s  %s\n", "kind", "items", "calls", "calls/item",
              "a: component us", "b: replay us", "a/b", "goal");
  auto row = [&](const char* label, std::int32_t kind, bool judged) {
    auto pos = Positions(w, kind);
    std::size_t calls = 0;
    for (auto i : pos) calls += w.tapes[i].ops.size();
    const double a = get("Describe/" + ArgOf(kind)) * static_cast<double>(pos.size()) / 1e3;
    const double b = get("Replay/" + ArgOf(kind)) * static_cast<double>(pos.size()) / 1e3;
    const double ratio = b > 0 ? a / b : 0;
    std::printf("   %-12s %6zu %8zu %10.1f %16.2f %16.2f %7.2f  %s\n", label, pos.size(), calls,
                pos.empty() ? 0.0 : static_cast<double>(calls) / static_cast<double>(pos.size()), a,
                b, ratio,
                a < 0 || b < 0 ? "not run"
                : judged       ? Verdict(ratio <= 1.3)
                               : "");
  };
  for (const auto& k : kKinds) row(k.label, k.kind, false);
  row("full refresh", -1, true);
  const double loop = get("ReplayLoop/all") * static_cast<double>(w.items.size());
  if (loop >= 0) {
    std::printf("   the replay loop itself (part of b): %.1f ns per call\n",
                loop / static_cast<double>(w.recordedCalls));
  }

  std::printf("\n== 2. The component's own cost, engine removed (null engine)\n");
  const double nullUs = get("Null/all") * static_cast<double>(w.items.size()) / 1e3;
  std::printf("   full refresh: %.2f us, %zu engine calls, %.1f ns per engine call%s\n", nullUs,
              w.nullCalls, nullUs * 1e3 / static_cast<double>(w.nullCalls),
              w.nullFailures ? " (some descriptions failed against the null engine)" : "");
  std::printf("   (instruction counts: scripts/bench-callgrind.sh)\n");

  std::printf("\n== 5. Start-up: load + register all %zu items (goal: under 1 ms)\n",
              w.items.size());
  const double start = get("Startup");
  const double reg = get("Register");
  std::printf("   load + register: %.1f us  %s\n   register alone:  %.1f us\n", start / 1e3,
              start < 0 ? "not run" : Verdict(start < 1e6), reg / 1e3);

  std::printf(
      "\n== 6. A data set with many members loads in linear time (goal: the time per member at "
      "80,000 within 3x of that at 5,000)\n");
  const double few = get("LoadDataSet/5000"), many = get("LoadDataSet/80000");
  std::printf("   per member: %.0f ns at 5,000, %.0f ns at 80,000 (%.1f ms in all)  %s\n", few,
              many, many * 80000 / 1e6, few < 0 || many < 0 ? "not run" : Verdict(many <= 3 * few));
}

}  // namespace
}  // namespace ktrbench

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string reps = "--benchmark_repetitions=5";
  std::string min = "--benchmark_min_time=0.05";
  bool hasReps = false;
  bool hasMin = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    hasReps |= a.rfind("--benchmark_repetitions", 0) == 0;
    hasMin |= a.rfind("--benchmark_min_time", 0) == 0;
  }
  if (!hasReps) args.push_back(reps.data());
  if (!hasMin) args.push_back(min.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  ktrbench::TheWorld();  // set up before any clock runs
  ktrbench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  ktrbench::Summary(collector);
  benchmark::Shutdown();
  return 0;
}
