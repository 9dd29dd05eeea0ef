#!/usr/bin/env bash
# The SDK as shipped: installs the build into a temporary prefix, moves the tree elsewhere (it
# must work from any prefix), runs the installed hartdd, and builds and runs the example host
# against it through find_package and through pkg-config.
#
#   scripts/check-install.sh BUILD [--without-build-component]
#
# --without-build-component moves the build folder's component aside for the run (and back at
# the end), so the installed hartdd can only use its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: check-install.sh BUILD [--without-build-component]}" && pwd)
hide=${2:-}
work=$(mktemp -d)
hidden=
cleanup() {
  if [ -n "$hidden" ]; then mv "$hidden" "$build/QZVQMV_H11ca0102.so"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check-install: $*" >&2
  exit 1
}
step() { printf '== %s\n' "$*"; }

step "install into a temporary prefix, then move the tree"
cmake --install "$build" --prefix "$work/first" >"$work/install.log" || {
  cat "$work/install.log"
  fail "cmake --install failed"
}
mv "$work/first" "$work/prefix"
prefix=$work/prefix
for f in bin/hartdd lib/hartdd/QZVQMV_H11ca0102.so lib/libhartdd-engine.so \
  include/hartdd/host/interfaces.h include/hartdd/engine/engine.h include/hartdd/engine/version.h \
  lib/cmake/hartdd/hartddConfig.cmake lib/cmake/hartdd/hartddConfigVersion.cmake \
  lib/cmake/hartdd/hartddTargets.cmake lib/pkgconfig/hartdd.pc share/man/man1/hartdd.1 \
  share/bash-completion/completions/hartdd; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
soname=$(objdump -p "$prefix/lib/libhartdd-engine.so" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = "libhartdd-engine.so.1" ] || fail "engine SONAME is '$soname'"
[ -e "$prefix/lib/$soname" ] || fail "no $soname in lib/"

step "the manual page and the completion"
man -l "$prefix/share/man/man1/hartdd.1" >"$work/man.txt" 2>"$work/man.err" ||
  fail "man -l cannot render the page: $(cat "$work/man.err")"
grep -q '^ *hartdd dataset new' "$work/man.txt" || fail "the manual page lacks 'hartdd dataset new'"
grep -q -- '--library' "$work/man.txt" || fail "the manual page lacks --library"
completes() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _hartdd; echo "${COMPREPLY[*]}"' \
    _ "$prefix/share/bash-completion/completions/hartdd" "$@"
}
[ "$(completes hartdd dat)" = "dataset" ] || fail "completion of 'hartdd dat': $(completes hartdd dat)"
[ "$(completes hartdd dataset n)" = "new" ] || fail "completion of 'hartdd dataset n'"
[ "$(completes hartdd info --ic)" = "--icons" ] || fail "completion of 'hartdd info --ic'"

if [ "$hide" = "--without-build-component" ]; then
  hidden=$work/build-component.so
  mv "$build/QZVQMV_H11ca0102.so" "$hidden"
  step "the build folder's component moved aside"
fi

# A registry of our own with nothing in it, and no component named by the environment.
export HARTDD_REGISTRY=$work/registry
unset HARTDD_COMPONENT
step "the installed hartdd"
engine=$(ldd "$prefix/bin/hartdd" | awk '$1 == "libhartdd-engine.so.1" { print $3 }')
[ -n "$engine" ] && [ "$(realpath "$engine")" = "$(realpath "$prefix/lib/libhartdd-engine.so.1")" ] ||
  fail "the installed hartdd does not use the installed engine library: '$engine'"
"$prefix/bin/hartdd" --version | tee "$work/version.txt"
grep -qx "component .* ($prefix/lib/hartdd/QZVQMV_H11ca0102.so, found by the installed tree (../lib/hartdd/ from $prefix/bin))" \
  "$work/version.txt" || fail "--version does not name the installed component"
"$prefix/bin/hartdd" info >"$work/info.txt"
head -2 "$work/info.txt"
grep -qx "loaded from: *$prefix/lib/hartdd/QZVQMV_H11ca0102.so" "$work/info.txt" ||
  fail "info did not load the installed component"
grep -qx "found by: *the installed tree (../lib/hartdd/ from $prefix/bin)" "$work/info.txt" ||
  fail "info does not say the installed tree found it"
"$prefix/bin/hartdd" describe --all >"$work/describe.txt"
echo "describe --all: $(wc -l <"$work/describe.txt") lines"
[ "$(grep -c . "$work/describe.txt")" -gt 280 ] || fail "describe --all printed too little"

# The example host: loads the component, lists the items, describes one variable.
check_host() {
  local out=$1
  grep -q '^280 items: ' "$out" || fail "the example host did not list 280 items"
  grep -q '^variable Sensortype_0$' "$out" || fail "the example host described no variable"
  grep -q '^  label: ' "$out" || fail "the example host printed no label"
}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

step "the example host through find_package"
cmake -S "$root/examples/minimal_host" -B "$work/host-cmake" -G Ninja "${launcher[@]}" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$work/host-cmake.log" 2>&1 || {
  cat "$work/host-cmake.log"
  fail "configuring the example host failed"
}
cmake --build "$work/host-cmake" >>"$work/host-cmake.log" 2>&1 || {
  cat "$work/host-cmake.log"
  fail "building the example host failed"
}
"$work/host-cmake/minimal_host" | tee "$work/host-cmake.txt"
check_host "$work/host-cmake.txt"

step "find_package refuses another major version"
mkdir -p "$work/other"
cat >"$work/other/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(other LANGUAGES CXX)
find_package(hartdd 2.0 CONFIG REQUIRED)
CMAKE
if cmake -S "$work/other" -B "$work/other/build" -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/other.log" 2>&1; then
  fail "find_package(hartdd 2.0) accepted version $("$prefix/bin/hartdd" --version | head -1)"
fi

step "the example host through pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
echo "hartdd $(pkg-config --modversion hartdd): $(pkg-config --cflags --libs hartdd)"
component=$(pkg-config --variable=component hartdd)
[ -f "$component" ] || fail "pkg-config's component variable names no file: $component"
# shellcheck disable=SC2046
${CXX:-c++} -std=c++20 -O1 -o "$work/minimal_host" "$root/examples/minimal_host/minimal_host.cpp" \
  -DHARTDD_COMPONENT_PATH="\"$component\"" $(pkg-config --cflags --libs hartdd) \
  -Wl,-rpath,"$(pkg-config --variable=libdir hartdd)"
"$work/minimal_host" | tee "$work/host-pc.txt"
check_host "$work/host-pc.txt"

echo "the installed tree works"
