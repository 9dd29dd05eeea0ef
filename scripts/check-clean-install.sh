#!/usr/bin/env bash
# The Debian package on a clean Debian 12: a minimal system made with debootstrap, the package
# installed into it with `apt-get install ./hartdd_*.deb` (its dependencies and recommendations
# from the archive), then the installed hartdd run there: --version, info (the component found
# through the installed tree), describe --all, `man hartdd` and the bash completion.
#   scripts/check-clean-install.sh BUILD
# Needs root (debootstrap, chroot, mounting /proc) and the Debian archive (MIRROR, default
# http://deb.debian.org/debian).
set -euo pipefail
build=${1:?usage: check-clean-install.sh BUILD}
mirror=${MIRROR:-http://deb.debian.org/debian}
fail() {
  echo "check-clean-install: $*" >&2
  exit 1
}
mapfile -t debs < <(ls "$build"/hartdd_*.deb 2>/dev/null)
[ "${#debs[@]}" = 1 ] || fail "expected one hartdd_*.deb in $build, found ${#debs[@]}"
deb=${debs[0]}
[ "$(id -u)" = 0 ] || fail "needs root (debootstrap and chroot)"
command -v debootstrap >/dev/null || fail "needs debootstrap (make deps-package)"

root=$(mktemp -d /var/tmp/hartdd-clean.XXXXXX)
mounted=
cleanup() {
  if [ -n "$mounted" ]; then umount "$root/proc" || true; fi
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

echo "== a minimal Debian 12 in $root"
# A second try after a failed download: the archive is reached over the network.
for try in 1 2; do
  if debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1; then break; fi
  tail -20 "$root.log"
  [ "$try" = 2 ] && { rm -f "$root.log"; fail "debootstrap failed"; }
  rm -rf --one-file-system "${root:?}"/*
done
rm -f "$root.log"
mount -t proc proc "$root/proc"
mounted=1
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  DEBIAN_FRONTEND=noninteractive TERM=dumb /bin/bash -c "$1"; }

echo "== apt-get install ./$(basename "$deb")"
in_root "apt-get -o APT::Sandbox::User=root update -qq &&
  apt-get -o APT::Sandbox::User=root install -y -qq ./tmp/$(basename "$deb") >/tmp/install.log 2>&1" ||
  { in_root 'tail -20 /tmp/install.log'; fail "the package does not install"; }

echo "== the installed hartdd"
in_root 'hartdd --version' || fail "hartdd --version failed"
info=$(in_root 'hartdd info') || fail "hartdd info failed"
grep -q '^found by: *the installed tree' <<<"$info" ||
  fail "the component was not found through the installed tree: $(grep '^found by' <<<"$info")"
in_root 'hartdd describe --all >/dev/null' || fail "hartdd describe --all failed"
echo "info and describe --all: the component loads from the installed tree"
man=$(in_root 'man -P cat hartdd 2>&1') || fail "man hartdd failed: $man"
grep -q 'hartdd dataset new' <<<"$man" || fail "man hartdd lacks the commands"
echo "man hartdd: $(wc -l <<<"$man") lines"
# The loader answers 124 ("load done, complete again") once it has read the file.
completion=$(in_root '. /usr/share/bash-completion/bash_completion; _completion_loader hartdd
  fn=$(complete -p hartdd | sed -n "s/.*-F \([^ ]*\) hartdd$/\1/p")
  [ -n "$fn" ] || exit 1
  COMP_WORDS=(hartdd tr) COMP_CWORD=1 COMP_LINE="hartdd tr" COMP_POINT=9
  "$fn" hartdd tr hartdd && printf "%s\n" "${COMPREPLY[@]}"') ||
  fail "the completion does not load"
grep -qx tree <<<"$completion" || fail "completing 'hartdd tr' gave: $completion"
echo "completion: 'hartdd tr' completes to tree"
echo "the package works on a clean Debian 12"
