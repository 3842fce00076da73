#!/usr/bin/env bash
# Installs what the build needs on a Debian machine, builds the suite natively and
# for Windows, and runs every test: natively, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev zlib1g-dev
          gettext p7zip g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev)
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

# Windows build and tests under Wine.
bash scripts/wine-tests.sh
