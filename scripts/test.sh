#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: twice on Linux, in the CI
# build (warnings as errors) and again under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, which catch what a passing test can still hide; then
# the Windows programs, cross-built, with their own tests under Wine, and both driven
# end to end under Wine against the real server. The code's layout is a test of the
# Linux builds ("format"). Each Linux build is one workflow of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh windows
# ccache's cache outlives the clone: paths are taken relative to it, so that the next
# clean clone, wherever it lies, compiles only what changed.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
cmake --workflow --preset ci
cmake --workflow --preset asan

bash scripts/build-windows.sh
# The Windows programs' shared Wine session would outlive the tests by half a minute.
trap 'bash scripts/wine-run.sh --end-session' EXIT
ctest --preset windows
ctest --preset wine
