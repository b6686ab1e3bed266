#!/usr/bin/env bash
# Runs the tests that drive real programs — the Windows programs under Wine (the wine
# test preset) and the Linux window's cases — RUNS times in a row while two busy loops
# load both cores, as CI's machine is loaded, and prints how many runs passed. A check
# to run by hand after changing such a test; CI does not run it.
#   steady-under-load.sh [RUNS]     (10 when not given)
# Needs the ci build and the Windows build (bash scripts/test.sh has made both).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10}
[ -x build/ci/bin/wine_window_test ] && [ -f build/windows/bin/Project1.exe ] || {
  echo "steady-under-load: build first: bash scripts/test.sh (or the ci preset and scripts/build-windows.sh)" >&2
  exit 2
}
logs=$(mktemp -d)
busy=()
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT
for _ in 1 2; do
  sh -c 'while :; do :; done' &
  busy+=($!)
done

# The Linux window: its offscreen cases and the one on a virtual display.
linux_window='^(WindowTest|WindowServerTest)\.|^DefinitionPlacementTest\.TheWindow'
passed=0
for ((run = 1; run <= runs; run++)); do
  log=$logs/run-$run.log
  start=$SECONDS
  if ctest --preset wine -j 2 >"$log" 2>&1 && ctest --preset ci -R "$linux_window" -j 2 >>"$log" 2>&1; then
    passed=$((passed + 1))
    outcome=passed
  else
    outcome="FAILED (log: $log)"
  fi
  counted=$(grep -E '^[0-9]+% tests passed' "$log" | sed 's/,.*out of / of /' | paste -sd ';' -)
  echo "steady-under-load: run $run: $outcome in $((SECONDS - start)) s ($counted)"
done
echo "steady-under-load: $passed of $runs runs green under two busy loops"
[ "$passed" -eq "$runs" ]
