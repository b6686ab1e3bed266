#!/usr/bin/env bash
# Prints how long Project1.exe takes under Wine from its start to a visible window, beside
# a plain Win32 program that shows a window of the same size and caption (bench/
# plain_window.c, built here with mingw-w64), and the peak memory of each:
#   bash scripts/build-windows.sh
#   bash bench/wine_window_start.sh [RUNS [PROJECT1.exe]]
# RUNS (11 by default) pairs of starts, the two programs in turns, each pair's order
# swapped from the last, on a virtual display with a window manager:
#   fresh session    no Wine session before each start: Wine starts its own (wineserver,
#                    services, the desktop) as part of the program's start;
#                    each start waits for the last session to end;
#   running session  another Wine program (a console) keeps the session up, as when a
#                    Wine program is already running.
# For each: min, median and max in milliseconds; the ratio, the median of the pairs'
# ratios (Project1.exe / plain window); and the peak resident memory of the program's
# own process (its VmHWM: Wine's libraries, the program's image and what it allocates),
# read half a second after its window shows, median over the runs. The Wine prefix is
# the one scripts/wine-run.sh uses for programs on a display.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-11}
program=$(realpath "${2:-build/windows/bin/Project1.exe}")
[ -f "$program" ] || { echo "wine_window_start: $program is missing: run scripts/build-windows.sh" >&2; exit 1; }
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

# Measures $runs pairs in the session kind $1 (fresh or running) and prints its lines.
measure() {
  local kind=$1 i order plain=() ours=() ratios=() plain_peak=() ours_peak=() line
  for ((i = 0; i <= runs; i++)); do
    order="plain_window Project1"
    ((i % 2)) || order="Project1 plain_window"
    for name in $order; do
      [ "$kind" = running ] || wineserver -w
      line=$(start_to_window "$work/$name.exe")
      ((i > 0)) || continue  # the first pair warms the caches up
      if [ "$name" = plain_window ]; then
        plain+=("${line% *}") plain_peak+=("${line#* }")
      else
        ours+=("${line% *}") ours_peak+=("${line#* }")
      fi
    done
    ((i > 0)) || continue
    ratios+=("$(awk -v a="${ours[-1]}" -v b="${plain[-1]}" 'BEGIN { printf "%.3f", a / b }')")
  done
  echo "$kind session ($runs pairs):"
  row "plain window" "${plain[@]}" -- "${plain_peak[@]}"
  row "Project1.exe" "${ours[@]}" -- "${ours_peak[@]}"
  printf '  %-16s %.2f  (median of the pairs; min %.2f, max %.2f)\n' "ratio" \
    "$(median "${ratios[@]}")" "$(printf '%s\n' "${ratios[@]}" | sort -g | head -n 1)" \
    "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -n 1)"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints one program's line: times, then "--", then peaks in KiB.
row() {
  local name=$1 times=() peaks=()
  shift
  while [ "$1" != -- ]; do times+=("$1"); shift; done
  shift
  peaks=("$@")
  printf '  %-16s min %5d  median %6.0f  max %5d ms   peak memory %4.0f MiB\n' "$name" \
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
