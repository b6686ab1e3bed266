#!/usr/bin/env bash
# A virtual X display with a window manager (so windows get a frame and a caption, as
# on a desktop), for the screenshots and the tests that drive a real window.
#   virtual-display.sh start DIR   start both; prints the display (":N") as the last line
#   virtual-display.sh stop DIR    stop both
# DIR holds their process ids and logs. Xvfb picks a free display itself.
set -euo pipefail

die() { echo "virtual-display: $*" >&2; exit 1; }
# How long each of Xvfb and openbox may take to come up, in seconds: ample on a loaded
# machine, and still an end when one of them hangs.
bound=60
[ $# -eq 2 ] || die "usage: $0 start|stop DIR"
dir=$2
[ -d "$dir" ] || die "$dir is not a directory"

stop() {
  local name pid
  for name in openbox xvfb; do
    pid=$(cat "$dir/$name.pid" 2>/dev/null) || continue
    kill "$pid" 2>/dev/null || true
    rm -f "$dir/$name.pid"
  done
}

start() {
  local program
  for program in Xvfb openbox xprop; do
    command -v "$program" >/dev/null ||
      die "$program was not found: install Debian's xvfb, openbox and x11-utils (bash scripts/install-deps.sh)"
  done
  # Xvfb writes the display number it took to fd 3 once it accepts connections. The
  # file itself is made by the background shell, which on a busy machine may not have
  # run yet when the loop below first looks.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  local xvfb=$!
  echo "$xvfb" >"$dir/xvfb.pid"
  local number="" deadline=$((SECONDS + bound))
  while [ -z "$number" ]; do
    number=$(head -n 1 "$dir/display" 2>/dev/null || true)
    [ -n "$number" ] && break
    kill -0 "$xvfb" 2>/dev/null || { stop; die "Xvfb ended without a display: $(cat "$dir/xvfb.log")"; }
    [ "$SECONDS" -lt "$deadline" ] || { stop; die "Xvfb gave no display within $bound s: $(cat "$dir/xvfb.log")"; }
    sleep 0.1
  done
  DISPLAY=:$number openbox >"$dir/openbox.log" 2>&1 &
  echo $! >"$dir/openbox.pid"
  # Windows mapped before the window manager runs would get no frame.
  deadline=$((SECONDS + bound))
  until DISPLAY=:$number xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    [ "$SECONDS" -lt "$deadline" ] || { stop; die "openbox did not start within $bound s: $(cat "$dir/openbox.log")"; }
    sleep 0.1
  done
  echo ":$number"
}

case $1 in
  start) start ;;
  stop) stop ;;
  *) die "unknown command '$1' (start, stop)" ;;
esac
