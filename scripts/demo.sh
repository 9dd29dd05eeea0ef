#!/usr/bin/env bash
# A short tour of the component through the hartdd host, against the simulated KTR520 served
# over HART-IP on loopback (a free port, so two tours never collide).
set -euo pipefail
build=${1:-build}
hartdd=$build/hartdd
work=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
export HARTDD_REGISTRY=$work/registry
plant=$work/plant.json

step() { printf '\n== %s\n' "$*"; }

step "start the simulated transmitter: HART-IP on loopback, a free port"
$hartdd device --listen 127.0.0.1:0 --state "$work/transmitter.json" >"$work/device.log" &
server=$!
for _ in $(seq 100); do
  grep -q '^listening on ' "$work/device.log" && break
  sleep 0.1
done
address=$(sed -n 's|^listening on \(.*\)$|hart-ip://\1|p' "$work/device.log")
if [ -z "$address" ]; then
  echo "the simulated transmitter did not start"
  cat "$work/device.log"
  exit 1
fi
echo "the transmitter listens at $address"

step "register the component"
$hartdd register
step "device information"
$hartdd info

step "a new offline data set: the transmitter's factory configuration"
$hartdd dataset new "$plant"
step "the offline menu tree (the factory transmitter is locked: everything read-only)"
$hartdd tree --dataset "$plant"

step "release the data set with the key code 738"
$hartdd set "$plant" __QZVsingleStorage_KeyCode_Edit_offline=738
step "an offline edit of Sensortype_0 (thermocouple type K): the consistency chain"
$hartdd set "$plant" Sensortype_0=137
$hartdd tree Sensor1 --dataset "$plant"

step "download into the transmitter (unlocked with 738 for the download, locked again)"
$hartdd download "$plant" --device "$address"
step "upload it back into a second data set"
$hartdd upload "$work/readback.json" --device "$address"
$hartdd get "$work/readback.json" Sensortype_0 PV_Unit sensor_lower_limit sensor_upper_limit \
  write_protect

step "the NE107 status of the transmitter"
$hartdd run ne107_data_preparation "$plant" --device "$address"
$hartdd get "$plant" StatusInformation_command231 loc_ne107

step "unlock the transmitter online with the key code 738"
$hartdd set "$plant" KeyCode_Edit=738 --device "$address"
step "a service method: reset the sensor minimum and maximum values"
$hartdd run ST_Method_ResetSensorMinMaxValues_1 "$plant" --device "$address"
step "lock the transmitter again"
$hartdd set "$plant" KeyCode_Edit=0 --device "$address"

step "unregister the component"
$hartdd unregister

step "stop the simulated transmitter"
kill "$server"
wait "$server" || true
server=
cat "$work/device.log"
echo
echo "tour complete"
