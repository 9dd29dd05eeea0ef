#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build folder and runs each from its
# committed seed corpus for a bounded time. A crash, a sanitizer report, a leak, a broken
# property or a hang (an input taking longer than FUZZ_TIMEOUT seconds) fails the run; the
# input that did it is kept under <build>/artifacts/ to become a regression input.
#
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_TARGETS   the targets to run (default: every folder of fuzz/corpus)
#   FUZZ_BUILD     build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
timeout=${FUZZ_TIMEOUT:-10}
jobs=${JOBS:-$(nproc)}
targets=${FUZZ_TARGETS:-$(cd fuzz/corpus && ls)}

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKTR_FUZZ=ON -DKTR_BENCH=OFF -DKTR_WERROR=ON
fi
cmake --build "$build" -j "$jobs" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)

artifacts=$build/artifacts
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
summary=""
for t in $targets; do
  mkdir -p "$work/$t"
  echo "== fuzz_$t for ${seconds}s"
  # New inputs go to a scratch corpus; the committed corpus is only read.
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
      -max_len=8192 -print_final_stats=1 -artifact_prefix="$artifacts/$t-" \
      "$work/$t" "fuzz/corpus/$t" >"$work/$t.log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
    grep -E 'ERROR|SUMMARY|fuzz property|Test unit written|deadly|timeout' "$work/$t.log" | head -20 || true
    tail -40 "$work/$t.log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' "$work/$t.log" | tail -1 | cut -d' ' -f2 || true)
  summary+=$(printf '%-16s %-7s %10s executions  coverage %6s edges' "$t" "$result" "${runs:-?}" "${cov:-?}")$'\n'
done
echo "== fuzz summary (${seconds}s per target)"
printf '%s' "$summary"
exit $status
