#!/usr/bin/env bash
# Builds the Windows target with mingw-w64 and runs its tests under Wine.
#
# Wine runs with a prefix inside the build tree, so nothing outside it is touched.
# One wineserver is kept running for the whole run (each program would otherwise
# start its own and wait seconds for it to go away); its output goes to /dev/null,
# because a wineserver holding a pipe open keeps the caller waiting for ever.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-win"
jobs=${KILN_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs"

export WINEPREFIX="$build/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"

stop_wineserver() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT
wineserver -p </dev/null >/dev/null 2>&1 || true  # one may already serve this prefix

# The first program of a session starts Wine's own services, and they keep that
# program's output open; wineboot starts them here with nothing to hold, and makes
# the prefix when there is none yet.
[ -f "$WINEPREFIX/system.reg" ] || echo "Making the Wine prefix $WINEPREFIX"
wineboot </dev/null >/dev/null 2>&1

ctest --test-dir "$build" --output-on-failure -j"$jobs"
