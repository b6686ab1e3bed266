#!/usr/bin/env bash
# A virtual X display with a window manager (so windows get a frame and a caption, as
# on a desktop), for the screenshots and the tests that drive a real window.
#   virtual-display.sh start DIR   start both; prints the display (":N") as the last line
#   virtual-display.sh stop DIR    stop both
#   virtual-display.sh window TITLE [SECONDS]
#                                  wait (30 s by default) on $DISPLAY for a visible window
#                                  whose title matches TITLE; prints its id
# DIR holds their process ids and logs. Xvfb picks a free display itself.
set -euo pipefail

die() { echo "virtual-display: $*" >&2; exit 1; }
# How long each of Xvfb and openbox may take to come up, in seconds: ample on a loaded
# machine, and still an end when one of them hangs.
bound=60

# Waits for a visible window titled like $1 for at most $2 seconds and prints its id.
# Qt keeps an invisible window named after the program, hence visible ones only. The
# look is repeated often, since the benchmark times a window's appearance with it.
window() {
  local title=$1 seconds=${2:-30} id deadline
  deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1) || true
    [ -z "$id" ] || { echo "$id"; return; }
    sleep 0.01
  done
  die "no visible window titled '$title' appeared within $seconds s"
}
if [ "${1:-}" = window ]; then
  [ $# -ge 2 ] || die "usage: $0 window TITLE [SECONDS]"
  window "$2" "${3:-30}"
  exit
fi

[ $# -eq 2 ] || die "usage: $0 start|stop DIR, or window TITLE [SECONDS]"
dir=$2
[ -d "$dir" ] || die "$dir is not a directory"

# Whether process $1 runs (a zombie, ended but not yet reaped, does not).
alive() { [ -e "/proc/$1" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# Stops both and waits (at most 10 s each) until they are gone: an X server still
# ending removes its socket's name, which a new server may already have taken.
stop() {
  local name pid deadline
  for name in openbox xvfb; do
    pid=$(cat "$dir/$name.pid" 2>/dev/null) || continue
    kill "$pid" 2>/dev/null || true
    deadline=$((SECONDS + 10))
    while alive "$pid" && ((SECONDS < deadline)); do sleep 0.05; done
    rm -f "$dir/$name.pid"
  done
}

start() {
  local program
  for program in Xvfb openbox xprop; do
    command -v "$program" >/dev/null ||
      die "$program was not found: install Debian's xvfb, openbox and x11-utils (bash scripts/install-deps.sh)"
  done
  local attempt said
  for attempt in 1 2 3 4 5; do
    if said=$(start_once); then
      echo "$said"
      return
    fi
    stop
    echo "virtual-display: attempt $attempt: $said" >&2
    sleep "$attempt"  # what was in the way (another server ending, say) has time to go
  done
  die "no display after 5 attempts"
}

# Starts Xvfb and openbox and prints ":N"; or prints what went wrong and fails. Under
# load a start was seen to fail (a display that openbox could not open, right after
# another test's server ended): the caller tries again.
start_once() {
  # Xvfb writes the display number it took, and a line end, to fd 3 once it accepts
  # connections. The file itself is made by the background shell, which on a busy
  # machine may not have run yet when the loop below first looks; read succeeds only
  # on a whole line.
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  local xvfb=$!
  echo "$xvfb" >"$dir/xvfb.pid"
  local number="" deadline=$((SECONDS + bound))
  until IFS= read -r number 2>/dev/null <"$dir/display"; do
    kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb ended without a display: $(cat "$dir/xvfb.log")"; return 1; }
    ((SECONDS < deadline)) || { echo "Xvfb gave no display within $bound s: $(cat "$dir/xvfb.log")"; return 1; }
    sleep 0.1
  done
  DISPLAY=:$number openbox >"$dir/openbox.log" 2>&1 &
  local openbox=$!
  echo "$openbox" >"$dir/openbox.pid"
  # Windows mapped before the window manager runs would get no frame.
  deadline=$((SECONDS + bound))
  until DISPLAY=:$number xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb on :$number ended: $(cat "$dir/xvfb.log")"; return 1; }
    kill -0 "$openbox" 2>/dev/null ||
      { echo "openbox on :$number ended: $(cat "$dir/openbox.log"); Xvfb: $(cat "$dir/xvfb.log")"; return 1; }
    ((SECONDS < deadline)) || { echo "openbox did not start within $bound s: $(cat "$dir/openbox.log")"; return 1; }
    sleep 0.1
  done
  echo ":$number"
}

case $1 in
  start) start ;;
  stop) stop ;;
  *) die "unknown command '$1' (start, stop, window)" ;;
esac
