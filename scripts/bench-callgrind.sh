#!/usr/bin/env bash
# Instruction counts (valgrind's callgrind) of one full refresh and of each item kind:
#   component  descriptions through the component on the reference engine
#   replay     the same engine calls replayed with no component code (the floor)
#   loop       the replay with every call doing nothing (the replay's own cost, part of b)
#   null       the component against an engine whose every operation does nothing
# Instruction counts do not depend on the load of the machine.
set -euo pipefail
build=${1:-build-bench}
perf=$build/bench/ktr_perf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HARTDD_REGISTRY=$work/registry

valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$perf" callgrind \
  >"$work/stdout" 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }

# The instruction total of each dump, by the part it was dumped for.
declare -A ir
for f in "$work"/cg.out.*; do
  part=$(sed -n 's/^desc: Trigger: Client Request: //p' "$f" | head -1)
  [ -n "$part" ] || continue
  total=$(sed -n 's/^summary: //p' "$f" | head -1)
  ir[$part]=${total%% *}
done

printf '%-12s %6s %8s %13s %13s %11s %12s %6s %6s | %11s %10s %8s\n' kind items calls \
  "a: compon." "b: replay" "replay loop" "b-loop" "a/b" "a/b'" "null Ir" "null calls" "Ir/call"
while read -r _ label _ items _ calls _ nullcalls; do
  c=${ir["component $label"]:-0}; r=${ir["replay $label"]:-0}; l=${ir["loop $label"]:-0}
  n=${ir["null $label"]:-0}
  awk -v lb="$label" -v i="$items" -v k="$calls" -v c="$c" -v r="$r" -v l="$l" -v n="$n" \
    -v nk="$nullcalls" 'BEGIN {
      f = r - l
      printf "%-12s %6d %8d %13d %13d %11d %12d %6.2f %6.2f | %11d %10d %8.1f\n",
        (lb == "all" ? "full refresh" : lb), i, k, c, r, l, f, (r > 0 ? c / r : 0),
        (f > 0 ? c / f : 0), n, nk, (nk > 0 ? n / nk : 0) }'
done < <(grep '^part ' "$work/stdout")
echo "a/b' = a / (b - replay loop): the floor without the replay's own loop (calls doing nothing)"
