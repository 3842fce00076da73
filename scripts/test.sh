#!/usr/bin/env bash
# Installs what the build needs on a Debian machine, builds the suite natively and
# for Windows, and runs every test: natively, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev zlib1g-dev
          gettext p7zip g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev
          clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Native build and tests. The registry's hive files of the native run live in
# the build tree, so no test can touch the user's own.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
export KILNWORKS_REGISTRY="$root/build/test-registry"
rm -rf "$KILNWORKS_REGISTRY"
ctest --test-dir build --output-on-failure -j"$jobs"
unset KILNWORKS_REGISTRY

# The same tests built with the address and undefined-behaviour sanitizers. The
# tools the tests start are sanitized too and inherit the options. Every report
# goes to a log file and any log fails the run, also a report of a child process
# whose exit status a test does not look at.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKILN_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
sanitizer_logs="$root/build-asan/sanitizer-logs"
rm -rf "$sanitizer_logs"
mkdir -p "$sanitizer_logs"
export KILNWORKS_REGISTRY="$root/build-asan/test-registry"
rm -rf "$KILNWORKS_REGISTRY"
asan_status=0
ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1:log_path=$sanitizer_logs/asan" \
UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:log_path=$sanitizer_logs/ubsan" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" || asan_status=$?
unset KILNWORKS_REGISTRY
if [ -n "$(ls -A "$sanitizer_logs")" ]; then
  cat "$sanitizer_logs"/*
  echo "Sanitizer reports in the test run (above)."
  exit 1
fi
[ "$asan_status" -eq 0 ] || exit "$asan_status"

# A short run of every fuzz target (clang, libFuzzer).
bash scripts/fuzz.sh 20

# Windows build and tests under Wine.
bash scripts/wine-tests.sh
