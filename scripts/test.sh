#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# GUI tests need a display: without one the run happens under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${PALOMITH_BUILD_DIR:-$root/build}"

# The Qt-free tests (the core's and the authors' tool's) once more under
# AddressSanitizer and UBSan, in a core-only build of their own; any finding
# fails the run.
asan="${PALOMITH_ASAN_BUILD_DIR:-$root/build-asan}"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPALOMITH_CORE_ONLY=ON -DPALOMITH_BUILD_BENCHMARKS=OFF \
  -DPALOMITH_CORE_TESTS_ONE_PROCESS=ON -DCMAKE_CXX_FLAGS="-O1 $sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build "$asan" --parallel "$(nproc)"
ctest --test-dir "$asan" --output-on-failure

# The web engine refuses to start as root with its sandbox on.
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-background-networking --disable-component-update}"

run_ctest() { ctest --test-dir "$build" --output-on-failure --timeout 300 "$@"; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # A window manager runs for the whole run, as on a reader's desktop: window
  # state, size hints and frames are what it makes of them.
  xvfb-run -a -s "-screen 0 1024x768x24" "$root/scripts/with-wm.sh" \
    bash -c "$(declare -f run_ctest); build='$build'; run_ctest $*"
else
  run_ctest "$@"
fi
