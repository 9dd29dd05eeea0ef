#!/usr/bin/env bash
# `make bench`: every performance figure of the component, each with its goal and whether it
# is met. Timings are thread CPU time, fastest of several repetitions; the machine may be
# shared, so the instruction counts (callgrind) are the stable figures.
#   scripts/bench.sh [build-dir]    (the build directory is configured with KTR_BENCH=ON)
set -uo pipefail
build=${1:-build-bench}
root=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target ktr_bench ktr_perf ktr_memory QZVQMV_H11ca0102 >/dev/null || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HARTDD_REGISTRY=$work/registry
failed=0
verdict() { if [ "$1" = 1 ]; then echo met; else echo "NOT MET"; failed=1; fi; }

echo "#### Google Benchmark (items 1, 2, 5)"
"$build/bench/ktr_bench" 2>&1 | tee "$work/bench.txt"
grep -q 'NOT MET' "$work/bench.txt" && failed=1

echo
echo "== 1./2. Instruction counts of one full refresh (valgrind callgrind; stable on a shared machine)"
"$root/scripts/bench-callgrind.sh" "$build" | tee "$work/cg.txt" | sed 's/^/   /'
ratio=$(awk '$1 == "full" { print $9 }' "$work/cg.txt")
strict=$(awk '$1 == "full" { print $10 }' "$work/cg.txt")
echo "   full refresh by instructions: a/b = $ratio, a/(b - replay loop) = $strict (goal <= 1.3): $(verdict "$(awk -v r="$strict" 'BEGIN { print (r != "" && r <= 1.3) ? 1 : 0 }')")"

echo
echo "== 4. Memory (goal: no growth after the first refresh; valgrind clean)"
"$build/bench/ktr_memory" memory 10000 | tee "$work/mem.txt" | grep -v '^  after' | sed 's/^/   /'
growth=$(sed -n 's/^growth after the first refresh: .*live blocks \([-+0-9]*\), live bytes \([-+0-9]*\)$/\1 \2/p' "$work/mem.txt")
echo "   live C++ allocations after 10,000 more refreshes: ${growth:-?} (blocks, bytes): $(verdict "$([ "$growth" = "+0 +0" ] && echo 1 || echo 0)")"
cmake --build "$build" --target hartdd >/dev/null 2>&1 || true
if [ -x "$build/hartdd" ] && "$build/hartdd" --help 2>&1 | grep -q 'describe'; then
  if /usr/bin/time -f '%M' -o "$work/rss" "$build/hartdd" describe --all >"$work/describe.txt" 2>&1; then
    echo "   peak resident memory of 'hartdd describe --all': $(tail -1 "$work/rss") KiB ($(wc -l <"$work/describe.txt") lines of output)"
  else
    echo "   'hartdd describe --all' failed: $(head -1 "$work/describe.txt")"
  fi
fi
if "$root/scripts/bench-memcheck.sh" "$build" 20; then memcheck=1; else memcheck=0; fi
echo "   valgrind memcheck: $(verdict $memcheck)"

echo
"$build/bench/ktr_perf" traffic | tee "$work/traffic.txt"
grep -q 'NOT MET' "$work/traffic.txt" && failed=1

echo
echo "== 6. Upload and download over a serial line at 1200 bit/s (a pseudo-terminal; about a minute)"
cmake --build "$build" --target ktr_serial_bench >/dev/null || exit 1
"$build/bench/ktr_serial_bench" 2>&1 | tee "$work/serial.txt"
grep -q 'NOT MET' "$work/serial.txt" && failed=1

echo
if cmake --build "$build" --target ktr_serve_bench >/dev/null 2>&1; then
  "$build/bench/ktr_serve_bench" 2>&1 | tee "$work/serve.txt"
  grep -q 'NOT MET' "$work/serve.txt" && failed=1
else
  echo "== The page's menu tree over HTTP: not built (ktr_serve_bench needs hartdd)"
fi

echo
if [ $failed = 0 ]; then echo "every goal met"; else echo "some goals NOT MET (see above)"; fi
exit 0
