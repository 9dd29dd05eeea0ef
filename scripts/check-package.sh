#!/usr/bin/env bash
# The Debian package as built by `make package`: its contents list holds the tool, the
# component, the engine library, the SDK files, the manual page and the completion; its
# dependencies were computed; the manual page renders.
#   scripts/check-package.sh BUILD
set -euo pipefail
build=${1:?usage: check-package.sh BUILD}
fail() {
  echo "check-package: $*" >&2
  exit 1
}
mapfile -t debs < <(ls "$build"/hartdd_*.deb 2>/dev/null)
[ "${#debs[@]}" = 1 ] || fail "expected one hartdd_*.deb in $build, found ${#debs[@]}"
deb=${debs[0]}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
[ "$(dpkg-deb -f "$deb" Package)" = hartdd ] || fail "the package is not named hartdd"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libpng16-16 libcpp-httplib0.11; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents"
for f in /usr/bin/hartdd /usr/lib/hartdd/QZVQMV_H11ca0102.so /usr/lib/libhartdd-engine.so.1 \
  /usr/lib/libhartdd-engine.so /usr/include/hartdd/host/interfaces.h \
  /usr/include/hartdd/engine/engine.h /usr/include/hartdd/engine/version.h \
  /usr/lib/cmake/hartdd/hartddConfig.cmake /usr/lib/cmake/hartdd/hartddConfigVersion.cmake \
  /usr/lib/pkgconfig/hartdd.pc /usr/share/man/man1/hartdd.1 \
  /usr/share/bash-completion/completions/hartdd; do
  grep -qx "$f" "$work/contents" || fail "not in the package: $f"
done
echo "contents: $(grep -c . "$work/contents") entries, every expected file present"

dpkg-deb -x "$deb" "$work/root"
man -l "$work/root/usr/share/man/man1/hartdd.1" >"$work/man.txt" 2>"$work/man.err" ||
  fail "man -l cannot render the page: $(cat "$work/man.err")"
grep -q '^ *hartdd dataset new' "$work/man.txt" || fail "the manual page lacks its commands"
echo "man -l renders $(wc -l <"$work/man.txt") lines"
echo "the package is complete"
