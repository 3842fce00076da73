#!/usr/bin/env bash
# Installs what the build needs on a Debian machine, builds the suite natively and
# for Windows, and runs every test: natively, with the sanitizers, the fuzz
# targets briefly, and the Windows build under Wine; then makes the Windows
# package. Ends with a summary of the stages, their results and times.
#   KILN_JOBS=N scripts/test.sh    (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
export KILN_JOBS=${KILN_JOBS:-$(nproc 2>/dev/null || echo 2)}
jobs=$KILN_JOBS
# This script makes the Russian and the Western locales (install_packages), so
# the tests of the suite in Russian and on Western consoles must run here: under
# Wine a session that lacks its locale then fails them instead of skipping them.
export KILN_REQUIRE_RUSSIAN=1
export KILN_REQUIRE_WESTERN=1

summary=()
failed=0
# stage NAME COMMAND...: runs the command, notes its result and time; a failed
# stage fails the run, after the remaining stages. (Inside a stage "set -e" does
# not act: the stages' functions return at their first failing command.)
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "=== $name"
  "$@" || status=$?
  local took=$((SECONDS - start)) result=passed
  [ "$status" -eq 0 ] || { result="FAILED ($status)"; failed=1; }
  summary+=("$(printf '%-22s %-12s %4dm%02ds' "$name" "$result" $((took / 60)) $((took % 60)))")
}
print_summary() {
  echo
  echo "=== Summary"
  printf '%s\n' "${summary[@]}"
}
trap print_summary EXIT

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

# Another install (unattended upgrades on a fresh machine) may hold the package
# manager's lock: wait for it instead of failing.
wait_for_apt() {
  local waited=0
  command -v fuser >/dev/null || return 0  # apt-get's own lock timeout still waits
  while fuser /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
          /var/cache/apt/archives/lock >/dev/null 2>&1; do
    [ "$waited" -eq 0 ] && echo "Waiting for another package install to finish..."
    [ "$waited" -ge 900 ] && { echo "The package manager stays locked." >&2; return 1; }
    sleep 5
    waited=$((waited + 5))
  done
}
apt_get() { wait_for_apt && $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 "$@"; }

install_packages() {
  # fp-compiler: Free Pascal, which reads the Pascal units Stampwell writes in its tests.
  local packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev zlib1g-dev
                  gettext p7zip g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev
                  clang libclang-rt-14-dev locales psmisc fp-compiler)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt_get update -qq || return
    apt_get install -y -qq --no-install-recommends "${missing[@]}" || return
  fi
  # The Russian, the Western and the Japanese (code page 932) tests under Wine
  # need the locales themselves (Wine takes the session's language and code
  # pages from them); natively the variables are enough.
  local name
  for name in ru_RU en_US fr_FR ja_JP; do
    if ! locale -a 2>/dev/null | grep -qix "$name.utf8"; then
      $sudo_cmd localedef -i "$name" -c -f UTF-8 "$name.UTF-8" || return
    fi
  done
}

# Native build and tests. The registry's hive files of the native run live in
# the build tree, so no test can touch the user's own.
native() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return
  cmake --build build -j"$jobs" || return
  export KILNWORKS_REGISTRY="$root/build/test-registry"
  rm -rf "$KILNWORKS_REGISTRY"
  local status=0
  ctest --test-dir build --output-on-failure -j"$jobs" || status=$?
  unset KILNWORKS_REGISTRY
  return "$status"
}

# The same tests built with the address and undefined-behaviour sanitizers. The
# tools the tests start are sanitized too and inherit the options. Every report
# goes to a log file and any log fails the run, also a report of a child process
# whose exit status a test does not look at.
sanitizers() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKILN_SANITIZE=ON >/dev/null || return
  cmake --build build-asan -j"$jobs" || return
  local logs="$root/build-asan/sanitizer-logs" status=0
  rm -rf "$logs"
  mkdir -p "$logs"
  export KILNWORKS_REGISTRY="$root/build-asan/test-registry"
  rm -rf "$KILNWORKS_REGISTRY"
  ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1:log_path=$logs/asan" \
  UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:log_path=$logs/ubsan" \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=$?
  unset KILNWORKS_REGISTRY
  if [ -n "$(ls -A "$logs")" ]; then
    cat "$logs"/*
    echo "Sanitizer reports in the test run (above)."
    return 1
  fi
  return "$status"
}

# The Release build of the product is free of warnings too (a warning fails it).
release() {
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKILN_BUILD_TESTS=OFF \
        -DCMAKE_CXX_FLAGS=-Werror >/dev/null || return
  cmake --build build-release -j"$jobs"
}

# The demo as a new user meets it: on a fresh clone of the committed tree,
# before anything was built there. It must reach its end and show the update's
# manifest with each component's Check function.
demo_on_a_clean_clone() {
  local clone status=0
  clone=$(mktemp -d "${TMPDIR:-/tmp}/kilnworks-clone.XXXXXX") || return
  git clone -q "$root" "$clone/kilnworks" || status=$?
  [ "$status" -eq 0 ] && { bash "$clone/kilnworks/scripts/demo.sh" 2>&1 | tee "$clone/demo.log"; status=${PIPESTATUS[0]}; }
  if [ "$status" -eq 0 ]; then
    grep -q '^Component: CurrVersion_Main; Check: CheckDoNewInstall' "$clone/demo.log" &&
      grep -q '^The demo project is in ' "$clone/demo.log" || { echo "The demo's output is not complete." >&2; status=1; }
  fi
  local project
  project=$(sed -n 's/^The demo project is in //p' "$clone/demo.log" 2>/dev/null)
  [ -n "$project" ] && rm -rf "$(dirname "$project")"
  rm -rf "$clone"
  return "$status"
}

# The Windows build alone (scripts/wine-tests.sh then only runs its tests).
windows_build() {
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return
  cmake --build build-win -j"$jobs"
}

# The Windows package, and what it holds: the suite, the user's README with
# its section on a first project, and the sample project it tells how to
# build, every line of the README and of the sample's files ended with CR LF.
package() {
  local zip
  zip=$(bash scripts/package-win.sh) || return
  # The listing is read once: grep -q leaving a pipe early would fail the
  # lister with SIGPIPE under pipefail.
  local listing
  listing=$(cmake -E tar tf "$zip" | sort) || return
  printf '%s\n' "$listing"
  local top="Kilnworks-$(sed -n 's/^project(Kilnworks VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-win64"
  local sample=Examples/kilnsample
  local texts=(README.txt "$sample/kilnsample.sconf" "$sample/kilnsample_dev.vit" "$sample/default.iss"
               "$sample/distro/readme.txt" "$sample/distro/docs/manual.txt" "$sample/src/kilnsample.lpr"
               "$sample/src/greeting.pas")
  local f
  for f in Installer.exe bin/Setsmith.exe bin/Stampwell.exe bin/Crateforge.exe Languages/ru.mo \
           "$sample/distro/bin/kilnsample.exe" "${texts[@]}"; do
    grep -qx "$top/$f" <<<"$listing" || { echo "$zip lacks $top/$f" >&2; return 1; }
  done
  local unpacked status=0
  unpacked=$(mktemp -d) || return
  (cd "$unpacked" && cmake -E tar xf "$zip") || status=$?
  for f in "${texts[@]}"; do
    [ "$status" -eq 0 ] || break
    if grep -qE $'(^|[^\r])$' "$unpacked/$top/$f"; then
      echo "$top/$f has lines without CR LF" >&2
      status=1
    fi
  done
  if [ "$status" -eq 0 ]; then
    local line
    for line in 'A first project' '  Stampwell --filepath=kilnsample.sconf' \
                '  Setsmith --filepath=kilnsample.sconf' '  Crateforge --filepath=kilnsample.sconf'; do
      grep -qx "$line"$'\r' "$unpacked/$top/README.txt" ||
        { echo "$top/README.txt lacks the line \"$line\" of its section on a first project" >&2; status=1; }
    done
  fi
  rm -rf "$unpacked"
  return "$status"
}

stage "packages" install_packages
[ "$failed" -eq 0 ] || exit 1
stage "native" native
stage "demo (clean clone)" demo_on_a_clean_clone
stage "sanitizers" sanitizers
stage "release build" release
stage "fuzzing" env KILN_FUZZ_JOBS="${KILN_FUZZ_JOBS:-$jobs}" bash scripts/fuzz.sh 20
stage "Windows build" windows_build
stage "Wine" bash scripts/wine-tests.sh
stage "Windows package" package
exit "$failed"
