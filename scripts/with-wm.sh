#!/usr/bin/env bash
# Runs "$@" with a window manager (openbox) managing $DISPLAY, then stops it.
# Use inside xvfb-run:  xvfb-run -a -s "-screen 0 1024x768x24" with-wm.sh CMD ARGS...
set -euo pipefail
if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  exec "$@"                      # a window manager already runs (a desktop session)
fi
state="$(mktemp -d)"
mkfifo "$state/ready"
# openbox runs its --startup command (through no shell) once it manages the screen.
openbox --sm-disable --startup "sh -c 'echo up > \"$state/ready\"'" >"$state/openbox.log" 2>&1 &
wm=$!
stop_wm() { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; rm -rf "$state"; }
trap stop_wm EXIT
# Opened read-write so the open never blocks; the read returns when openbox
# writes its line, or fails after 30 s.
if ! read -r -t 30 _ <>"$state/ready" || ! kill -0 "$wm" 2>/dev/null; then
  echo "openbox did not start:" >&2; cat "$state/openbox.log" >&2; exit 1
fi
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "no window manager on $DISPLAY" >&2; exit 1; }
"$@"
