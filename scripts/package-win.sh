#!/usr/bin/env bash
# Makes the Windows package: a Release cross build with mingw-w64, installed
# stripped into a zip of the suite's layout, Kilnworks-<version>-win64.zip.
#   scripts/package-win.sh [OUTPUT_FOLDER]    (default: build-package/)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-package"
out=$(realpath -m "${1:-$build}")
jobs=${KILN_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DKILN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" >&2  # the standard output names the zip alone
mkdir -p "$out"
(cd "$build" && cpack -G ZIP -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/Kilnworks-*-win64.zip
