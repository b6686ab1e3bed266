#!/usr/bin/env bash
# Prints how long Project1.exe takes under Wine from its start to a visible window, beside
# two yardsticks of the same caption and size, and the peak memory of each:
#   plain window   a plain Win32 program (bench/plain_window.c, built here with
#                  mingw-w64): what Wine itself takes for a window;
#   bare Qt        Qt's own empty window (bench/bare_qt_window.cpp), from the same Qt and
#                  linked as Project1.exe is: what Qt takes before the window's own form,
#                  fonts and icon.
#   bash scripts/build-windows.sh
#   bash bench/wine_window_start.sh [RUNS [PROJECT1.exe [BARE_QT_WINDOW.exe]]]
# Without BARE_QT_WINDOW.exe, the Windows build's target bare_qt_window is built first.
# RUNS (11 by default) rounds of starts, the three programs in turns, each round's order
# rotated from the last, on a virtual display with a window manager:
#   fresh session    no Wine session before each start: Wine starts its own (wineserver,
#                    services, the desktop) as part of the program's start;
#                    each start waits for the last session to end;
#   running session  another Wine program (a console) keeps the session up, as when a
#                    Wine program is already running.
# For each: min, median and max in milliseconds; Project1.exe's ratios to each
# yardstick, the median of the rounds' ratios; and the peak resident memory of the
# program's own process (its VmHWM: Wine's libraries, the program's image and what it
# allocates), read half a second after its window shows, median over the runs. The Wine
# prefix is the one scripts/wine-run.sh uses for programs on a display.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
program=$(realpath "${2:-build/windows/bin/Project1.exe}")
if [ -z "${3:-}" ]; then
  cmake --build --preset windows --target bare_qt_window >/dev/null ||
    { echo "wine_window_start: the Windows build's bare_qt_window did not build (run scripts/build-windows.sh)" >&2; exit 1; }
fi
bare_qt=$(realpath "${3:-build/windows/bin/bare_qt_window.exe}")
for exe in "$program" "$bare_qt"; do
  [ -f "$exe" ] || { echo "wine_window_start: $exe is missing: run scripts/build-windows.sh" >&2; exit 1; }
done
command -v x86_64-w64-mingw32-gcc >/dev/null ||
  { echo "wine_window_start: x86_64-w64-mingw32-gcc is missing (bash scripts/install-deps.sh windows)" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
  kill "${app:-}" 2>/dev/null || true
  exec 9>&- 2>/dev/null || true  # ends the session's keeper, if any
  wait 2>/dev/null || true
  bash scripts/virtual-display.sh stop "$work"
  rm -rf "$work"
}
trap cleanup EXIT

x86_64-w64-mingw32-gcc -O2 -municode -mwindows -o "$work/plain_window.exe" bench/plain_window.c
cp "$program" "$work/Project1.exe"
cp "$bare_qt" "$work/bare_qt_window.exe"

DISPLAY=$(bash scripts/virtual-display.sh start "$work" | tail -n 1)
export DISPLAY
# Makes the prefix when it is not there yet.
bash scripts/wine-run.sh cmd.exe /c exit 0 >/dev/null 2>&1
# As scripts/wine-run.sh runs a program on a display; called directly here, because
# that script waits for a running session to end first.
export WINEPREFIX=${UNR_WINE_PREFIXES:-${XDG_CACHE_HOME:-$HOME/.cache}/unique-no-repair}/wine64-desktop
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LC_ALL=C.UTF-8
wineserver -w

# Starts the program $1, waits for its window, and prints the milliseconds from start to
# the window and the program's peak resident memory in KiB; the program is then ended.
start_to_window() {
  local begin end peak
  begin=$(date +%s%N)
  wine "$1" >/dev/null 2>&1 &
  app=$!
  bash scripts/virtual-display.sh window unique_no 60 >/dev/null
  end=$(date +%s%N)
  sleep 0.5
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$app/status")
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=
  echo "$(((end - begin) / 1000000)) $peak"
}

# Measures $runs rounds in the session kind $1 (fresh or running) and prints its lines.
measure() {
  local kind=$1 i k name line
  local -A durations=() memory=()
  local names=(plain_window bare_qt_window Project1) to_plain=() to_bare=()
  for ((i = 0; i <= runs; i++)); do
    for ((k = 0; k < 3; k++)); do
      name=${names[(i + k) % 3]}
      [ "$kind" = running ] || wineserver -w
      line=$(start_to_window "$work/$name.exe")
      ((i > 0)) || continue  # the first round warms the caches up
      durations[$name]+=" ${line% *}" memory[$name]+=" ${line#* }"
    done
    ((i > 0)) || continue
    to_plain+=("$(last_ratio Project1 plain_window)") to_bare+=("$(last_ratio Project1 bare_qt_window)")
  done
  echo "$kind session ($runs rounds):"
  row "plain window" plain_window
  row "bare Qt window" bare_qt_window
  row "Project1.exe" Project1
  ratio_line "to plain window" "${to_plain[@]}"
  ratio_line "to bare Qt" "${to_bare[@]}"
}

# The ratio of the last durations of programs $1 and $2 (in the caller's `durations`).
last_ratio() {
  local a=${durations[$1]##* } b=${durations[$2]##* }
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }'
}

# Prints Project1.exe's ratio to a yardstick: the median of the rounds' ratios.
ratio_line() {
  local label=$1
  shift
  printf '  %-24s %.2f  (median of the rounds; min %.2f, max %.2f)\n' "ratio $label" \
    "$(median "$@")" "$(printf '%s\n' "$@" | sort -g | head -n 1)" "$(printf '%s\n' "$@" | sort -g | tail -n 1)"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints the line of the program $2 under the label $1, from the caller's `durations`
# (milliseconds) and `memory` (peaks in KiB).
row() {
  local times peaks
  read -ra times <<<"${durations[$2]}"
  read -ra peaks <<<"${memory[$2]}"
  printf '  %-16s min %5d  median %6.0f  max %5d ms   peak memory %4.0f MiB\n' "$1" \
    "$(printf '%s\n' "${times[@]}" | sort -n | head -n 1)" "$(median "${times[@]}")" \
    "$(printf '%s\n' "${times[@]}" | sort -n | tail -n 1)" "$(awk -v k="$(median "${peaks[@]}")" 'BEGIN { print k / 1024 }')"
}

echo "Start to visible window under Wine: $program"
measure fresh

# A console program keeps the session up while it waits for input that never comes.
mkfifo "$work/keep"
wine cmd.exe /k <"$work/keep" >/dev/null 2>&1 &
exec 9>"$work/keep"
measure running
exec 9>&-
wait
wineserver -w
