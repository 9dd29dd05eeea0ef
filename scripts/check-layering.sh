#!/usr/bin/env bash
# Keeps the layers of the house: cli and web/ (the page hartdd serves, on cli's JSON builders)
# -> engine -> link -> hart, device -> hart, the component on its own. Every quoted include of a folder may name only the folders below it; the
# simulator (device/) is included outside its folder only by the CLI's device addresses,
# tests, benchmarks and fuzz targets. Prints each include that runs the wrong way and fails.
#
#   check-layering.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

status=0
# folder, then the folders its quoted includes may name
rules=(
  "hart:hart"
  "device:device hart"
  "link:link hart"
  "engine:engine link hart host"
  "component:commands frame host menus methods util variables"
  "cli:cli web engine link hart host device"
  "web:web cli engine link hart host"
)
for rule in "${rules[@]}"; do
  folder=${rule%%:*}
  allowed=${rule#*:}
  pattern=$(printf '%s|' $allowed)
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    echo "layering: $line (a file of $folder/ may include only: $allowed)"
    status=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$folder" \
             --include='*.h' --include='*.cpp' |
           grep -vE "#[[:space:]]*include[[:space:]]+\"(${pattern%|})/" || true)
done

# The simulator outside its own folder.
while IFS= read -r line; do
  [ -n "$line" ] || continue
  case "$line" in
    cli/device_address.*|tests/*|bench/*|fuzz/*) ;;
    *)
      echo "layering: $line (only cli/device_address, tests, benchmarks and fuzz targets include device/)"
      status=1
      ;;
  esac
done < <(grep -rnE '#[[:space:]]*include[[:space:]]+"device/' . --include='*.h' --include='*.cpp' \
           --exclude-dir=device --exclude-dir='build*' --exclude-dir=.git | sed 's|^\./||' || true)

if [ $status -eq 0 ]; then echo "layering: every include runs downward"; fi
exit $status
