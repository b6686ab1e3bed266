#!/usr/bin/env bash
# Builds the 64-bit Windows programs here, cross-compiled with mingw-w64: the window
# Project1.exe and the command line unique-no-repair.exe, each one file with Qt,
# Connector/C and the C++ runtime linked in, so that no DLL is needed beside it. They
# land in build/windows/bin/, and with their read-me in
# dist/unique-no-repair-<version>-windows-x86_64.zip.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh windows
connector=$(bash scripts/build-connector-windows.sh)
qt=$(bash scripts/build-qt-windows.sh)
cmake --preset windows -DUNR_CONNECTOR_PREFIX="$connector" -DUNR_QT_PREFIX="$qt"
cmake --build --preset windows
mkdir -p dist
cp build/windows/dist/*.zip dist/
echo "build-windows: built $(pwd)/build/windows/bin/Project1.exe and unique-no-repair.exe," \
     "packed in $(pwd)/dist/$(cd build/windows/dist && ls -t -- *.zip | head -n 1)"
