#!/usr/bin/env bash
# Valgrind memcheck over a short run: load, register, data set, a few full refreshes. Fails on
# any memory error and on any block definitely or indirectly lost.
set -euo pipefail
build=${1:-build-bench}
refreshes=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HARTDD_REGISTRY=$work/registry
if valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect --error-exitcode=3 \
    "$build/bench/ktr_perf" refresh "$refreshes" >"$work/out" 2>"$work/log"; then
  status=clean
else
  status="NOT clean"
fi
grep -E "ERROR SUMMARY|definitely lost|indirectly lost|in use at exit" "$work/log" | sed 's/^==[0-9]*== /   /'
echo "   memcheck over $refreshes full refreshes: $status"
[ "$status" = clean ]
