// Upload and download over a serial line at 1200 bit/s: the engine's transfers through the
// serial master (link/serial_link.h) to the simulated transmitter behind a pseudo-terminal
// that keeps the line's timing (link/pty_line.h), against their bound: the HART traffic of
// the transfer counted from its frame sizes with their preambles at 11 bits a character
// (CountingLink, as the traffic figures count it), plus the transmitter's turnaround before
// each answer, the one data-link gap a master that sends at once cannot avoid.
//
//   ktr_serial_bench            one upload and one download (about 40 s in all)
//
// Goal: measured / bound <= 1.05.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/refresh.h"
#include "bench/traffic.h"
#include "device/ktr520.h"
#include "engine/transfer.h"
#include "link/in_process.h"
#include "link/pty_line.h"
#include "link/serial_link.h"

namespace ktrbench {
namespace {

constexpr double kGoal = 1.05;

// The transmitter on its line and the engine's master on the other end.
struct SerialWorld {
  std::shared_ptr<device::Ktr520> transmitter = std::make_shared<device::Ktr520>();
  hartlink::PtyLine line{transmitter};  // 1200 bit/s
  std::shared_ptr<hartlink::SerialLink> serial = std::make_shared<hartlink::SerialLink>(
      hartlink::ParseSerialAddress("serial:" + line.Path() + "?timeout=1000"));
  std::shared_ptr<CountingLink> counter = std::make_shared<CountingLink>(serial);
};

void Report(benchmark::State& state, const char* what, double measured, const Traffic& traffic,
            const hartlink::LineStatistics& line) {
  const double gaps = static_cast<double>(traffic.Transactions()) *
                      std::chrono::duration<double>(hartlink::PtyLineOptions{}.turnaround).count();
  const double bound = traffic.LineSeconds() + gaps;
  state.counters["measured_s"] = measured;
  state.counters["bound_s"] = bound;
  state.counters["measured/bound"] = measured / bound;
  state.counters["commands"] = static_cast<double>(traffic.Transactions());
  state.counters["retries"] = static_cast<double>(line.retries);
  std::printf(
      "%s over serial at 1200 bit/s: %zu commands, %zu bytes on the line, measured %.2f s, "
      "bound %.2f s (traffic %.2f s + turnaround %.2f s), measured/bound %.3f (goal <= %.2f), "
      "%zu retries\n",
      what, traffic.Transactions(), traffic.WireBytes(), measured, bound, traffic.LineSeconds(),
      gaps, measured / bound, kGoal, line.retries);
  std::printf("  measured/bound <= %.2f: %s\n", kGoal,
              measured / bound <= kGoal ? "met" : "NOT MET");
}

// One transfer of `e` over a fresh serial world, timed by hand and reported as `phase`; false
// (and the benchmark skipped) when it failed.
bool TimedTransfer(
    benchmark::State& state, engine::Engine& e, const char* phase,
    engine::TransferSummary (engine::Transfer::*run)(const engine::ProgressFunction&)) {
  SerialWorld world;
  engine::Transfer transfer(e, world.counter);
  const auto start = std::chrono::steady_clock::now();
  const auto summary = (transfer.*run)({});
  const double measured =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetIterationTime(measured);
  if (!summary.ok) {
    state.SkipWithError(
        (std::string(phase) + " failed: " + summary.error + summary.abortMessage).c_str());
    return false;
  }
  Report(state, phase, measured, world.counter->traffic, world.serial->Statistics());
  return true;
}

void SerialUpload(benchmark::State& state) {
  for (auto _ : state) {
    auto e = LoadEngine();
    if (!TimedTransfer(state, *e, "upload", &engine::Transfer::Upload)) return;
  }
}

void SerialDownload(benchmark::State& state) {
  for (auto _ : state) {
    // The data set to download: the factory configuration, read in process.
    auto e = LoadEngine();
    const auto loaded = engine::LoadFactoryConfiguration(
        *e, std::make_shared<hartlink::InProcessLink>(std::make_shared<device::Ktr520>()));
    if (!loaded.ok) {
      state.SkipWithError("no factory configuration");
      return;
    }
    e->SetValue("__QZVsingleStorage_KeyCode_Edit_offline",
                host::Variant(static_cast<std::int32_t>(device::kUnlockCode)));
    if (!TimedTransfer(state, *e, "download", &engine::Transfer::Download)) return;
  }
}

BENCHMARK(SerialUpload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(SerialDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ktrbench

BENCHMARK_MAIN();
