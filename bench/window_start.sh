#!/usr/bin/env bash
# Prints how long the window takes from its start to a visible window on a virtual
# display, for the Linux Project1 and for Project1.exe under Wine, over RUNS starts
# each (7 by default), with the median. Run after both builds:
#   cmake --build --preset ci && bash scripts/build-windows.sh
#   bash bench/window_start.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}

work=$(mktemp -d)
trap 'kill "${app:-}" 2>/dev/null || true; bash scripts/virtual-display.sh stop "$work"; rm -rf "$work"' EXIT
DISPLAY=$(bash scripts/virtual-display.sh start "$work" | tail -n 1)
export DISPLAY

# Milliseconds from starting "$@" to its window showing; the program is then ended.
start_to_window() {
  local begin end
  begin=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  app=$!
  bash scripts/virtual-display.sh window unique_no 60 >/dev/null
  end=$(date +%s%N)
  kill "$app"
  wait "$app" 2>/dev/null || true
  echo $(((end - begin) / 1000000))
}

measure() {
  local name=$1 times=()
  shift
  "$@" >/dev/null 2>&1 & app=$!; sleep 3; kill "$app"; wait "$app" 2>/dev/null || true  # warm-up
  for _ in $(seq "$runs"); do times+=("$(start_to_window "$@")"); sleep 4; done  # Wine's session ends 3 s after its program
  local sorted
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  printf '%-28s median %5d ms   runs: %s\n' "$name" \
    "$(echo "$sorted" | sed -n "$(((runs + 1) / 2))p")" "$(echo "$sorted" | tr '\n' ' ')"
}

measure "Project1 (Linux)" build/ci/bin/Project1
measure "Project1.exe (Wine)" bash scripts/wine-run.sh build/windows/bin/Project1.exe
