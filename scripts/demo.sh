#!/usr/bin/env bash
# A short tour of the component through the hartdd host.
set -euo pipefail
build=${1:-build}
hartdd=$build/hartdd
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HARTDD_REGISTRY=$work/registry

echo "== register the component"
$hartdd register
echo "== device information"
$hartdd info
echo "== unregister"
$hartdd unregister
