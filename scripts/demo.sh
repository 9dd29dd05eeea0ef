#!/usr/bin/env bash
# A short tour of the component through the hartdd host.
set -euo pipefail
build=${1:-build}
hartdd=$build/hartdd
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HARTDD_REGISTRY=$work/registry

step() { printf '\n== %s\n' "$*"; }

step "register the component"
$hartdd register
step "device information"
$hartdd info
step "the items it registers"
$hartdd items | cut -f1 | sort | uniq -c
step "the sensor-1 types offered with the PV in ohm"
$hartdd describe Sensortype_0 --set PV_Unit=37 | sed -n "/enum:/,/bits:/p"
step "the offline standard set-up menu"
$hartdd tree Standard_Setup
step "unregister"
$hartdd unregister
