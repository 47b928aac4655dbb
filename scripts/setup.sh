#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Palomith need.
# Safe to run again: packages already installed are skipped, and apt is only
# touched when something is missing.
set -euo pipefail

#
#   scripts/setup.sh        what building and testing need
#   scripts/setup.sh fuzz   what scripts/fuzz.sh needs: Clang with its
#                           fuzzer and sanitizer runtimes, without Qt
case "${1:-}" in
  "")
    packages=(
      cmake ninja-build g++ pkg-config
      qt6-base-dev libxcb1-dev qt6-webengine-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6
      libgl1-mesa-dri libegl1 fonts-dejavu-core
      libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth x11-utils
      # The window manager the GUI tests run under (scripts/with-wm.sh).
      openbox
      # Real pointer drags in the caption tests.
      xdotool
      desktop-file-utils dpkg-dev
      # Qt's own translations (dialogs, the engine's context menu) for the
      # reader's language; the engine's locale files come with libqt6webengine6-data.
      qt6-translations-l10n libqt6webengine6-data
    )
    ;;
  fuzz)
    packages=(cmake ninja-build g++ clang libclang-rt-14-dev)
    ;;
  *)
    echo "usage: $0 [fuzz]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
