#!/usr/bin/env bash
# Checks that every C++ file in git has the layout .clang-format gives it; prints the
# places that differ and fails when any does. Run by CTest as the test "format".
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null ||
  { echo "check-format: clang-format is missing: install Debian's clang-format (bash scripts/install-deps.sh)" >&2; exit 1; }
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "check-format: every C++ file is laid out as .clang-format says"
