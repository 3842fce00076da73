#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a given time:
#   scripts/fuzz.sh [SECONDS [TARGET...]]
# SECONDS defaults to 20 (a smoke run); without targets every one runs, as many
# at a time as there are processors (KILN_FUZZ_JOBS). KILN_FUZZ_RUNS, when set,
# also ends each target after that many executions. Each target starts from its
# seeds in fuzz/corpus/<target>/ and keeps what it finds new in
# build-fuzz/corpus/<target>/; a crash, a hang or a sanitizer report is saved in
# build-fuzz/findings/ and fails the run. The closing lines give the executions
# of each target. A target's own libFuzzer flags, if it needs any, stand in
# fuzz/<target>.options (one line).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-fuzz"
seconds=${1:-20}
shift || true
jobs=${KILN_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKILN_SANITIZE=ON -DKILN_BUILD_FUZZ=ON \
      -DKILN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*Fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

mkdir -p "$build/findings" "$build/logs"
# The readers that take files get them in a scratch folder of each process,
# in memory where the machine has a RAM disk: every file is synced on writing.
scratch="$build/scratch"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch="/dev/shm/kiln-fuzz-$$"
mkdir -p "$scratch"
export TEMP="$scratch" TMP="$scratch"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"

limits=(-max_total_time="$seconds")
[ -n "${KILN_FUZZ_RUNS:-}" ] && limits+=(-runs="$KILN_FUZZ_RUNS")

run_target() {
  local t=$1
  local own=()
  if [ -f "fuzz/$t.options" ]; then read -ra own <"fuzz/$t.options" || true; fi
  mkdir -p "$build/corpus/$t"
  "$build/fuzz/$t" "$build/corpus/$t" "fuzz/corpus/$t" \
    "${limits[@]}" "${own[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" >"$build/logs/$t.log" 2>&1
}

trap 'rm -rf "$scratch"' EXIT
pids=()
names=()
status=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_target "$t" &
  pids+=($!)
  names+=("$t")
done
for i in "${!pids[@]}"; do
  t=${names[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log" | tail -1)
    echo "$t: ${runs:-?} executions, no finding"
  else
    status=1
    echo "$t: FINDING (log: $build/logs/$t.log)"
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$build/logs/$t.log" | head -20 || true
  fi
done
exit $status
