#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# GUI tests need a display: without one the run happens under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${PALOMITH_BUILD_DIR:-$root/build}"

# The web engine refuses to start as root with its sandbox on.
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking --disable-component-update}"

run_ctest() { ctest --test-dir "$build" --output-on-failure --timeout 300 "$@"; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$(declare -f run_ctest); build='$build'; run_ctest $*"
else
  run_ctest "$@"
fi
