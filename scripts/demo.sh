#!/usr/bin/env bash
# Installs what is missing, builds the viewer, makes the demo book from
# examples/ and opens it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${PALOMITH_BUILD_DIR:-$root/build}"
out="$build/demo"
mkdir -p "$out" # palomith-book writes into an existing folder only
"$build/src/tools/palomith-book" make \
  --viewer "$build/src/viewer/palomith_runtime" \
  --settings "$root/examples/demo/settings.txt" \
  --pages "$root/examples/demo/data" \
  --out "$out/demo-book"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display; set DISPLAY to see the window" >&2
  exit 1
fi
exec "$out/demo-book"
