#!/usr/bin/env bash
# End-to-end benchmarks: Setsmith and Crateforge on synthetic distributions,
# each figure printed as a ratio against its baseline measured in the same run.
#
#   Setsmith    a first release (full install) and the next release (full
#               install and one update from the first), with the stand-in
#               compiler, against bench_ReadCrcBaseline: a plain walk of the
#               same tree reading every file once for its CRC-32.
#   Crateforge  against "7zr a -mx=9 -ms=on" of the same tree started directly.
#   Memory      the peak resident set of every process, each on its own
#               (bench/PeakMemory.cpp, loaded with LD_PRELOAD).
#
# Usage: bench/run.sh [--quick] [--reps N] [--crate-reps N] [--work DIR] [--keep]
#                     [--build DIR] [--no-crateforge]
#   --quick        small trees (a few minutes); the default are the goal sizes:
#                  10,000 files of 1 GB, 10,000 and 100,000 small files
#   --reps N       runs of each Setsmith measurement, the fastest counts (default 3)
#   --crate-reps N runs of each Crateforge measurement (default 2)
#   --work DIR     where the trees go (default: a new folder in $TMPDIR or /tmp),
#                  deleted at the end unless --keep; the full sizes need 4 GB
#   --build DIR    the build folder (default: build-bench in the source tree)
#   --no-crateforge  Setsmith only (7-Zip at -mx=9 takes minutes on the large tree)
# Needs what scripts/test.sh installs, and python3 (installed when missing).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
reps=3
crate_reps=2
work=""
keep=0
build="$root/build-bench"
crateforge=1
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --reps) reps=$2; shift ;;
    --crate-reps) crate_reps=$2; shift ;;
    --work) work=$2; shift ;;
    --keep) keep=1 ;;
    --build) build=$2; shift ;;
    --no-crateforge) crateforge=0 ;;
    -h|--help) sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

# The tree generator is a Python script; scripts/test.sh installs the rest.
if ! command -v python3 >/dev/null 2>&1; then
  echo "Installing python3 for the tree generator"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends python3
fi

# ---- Build and lay out a suite ---------------------------------------------------
jobs=$(nproc 2>/dev/null || echo 2)
echo "Building in $build ..."
cmake -S "$root" -B "$build" -DKILN_BUILD_BENCH=ON -DKILN_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs" --target Setsmith Stampwell Crateforge Installer IsccStandIn \
  bench_ReadCrcBaseline kiln_peak_memory >/dev/null

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/kiln-bench.XXXXXX")
else
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
fi
cleanup() { if [ "$keep" -eq 0 ]; then rm -rf "$work"; else echo "Kept $work"; fi; }
trap cleanup EXIT

suite="$work/suite"
cmake --install "$build" --prefix "$suite" >/dev/null
baseline="$build/bench/bench_ReadCrcBaseline"
peaklib="$build/bench/libkiln_peak_memory.so"
inno="$work/inno"
mkdir -p "$inno" "$work/tmp" "$work/registry"
cp "$build/tests/setsmith/IsccStandIn" "$inno/ISCC.exe"

# The suite's paths are Windows paths; the POSIX build maps drive Z: to /.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
crlf() { printf '%s\r\n' "$@"; }

# The compiler's uninstall entry, in a registry of our own (32-bit view).
export KILNWORKS_REGISTRY="$work/registry"
{
  echo "; Kilnworks registry hive HKEY_LOCAL_MACHINE"
  echo
  echo '[SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Inno Setup 5_is1]'
  echo "\"InstallLocation\"=string:$(winpath "$inno")"
} >"$work/registry/HKEY_LOCAL_MACHINE.hive"
export LC_ALL=C TMP="$work/tmp" TEMP="$work/tmp"
peaklog="$work/peak.log"

# ---- Measuring ---------------------------------------------------------------------
now() { date +%s%N; }
# timed <folder> <command...>: runs the command in the folder with the
# peak-memory library, its output into $work/last.out; sets elapsed (seconds)
# and ends the script when the command fails.
timed() {
  local folder=$1
  shift
  : >"$peaklog"
  local t0 t1
  t0=$(now)
  if ! (cd "$folder" && KILN_PEAK_LOG="$peaklog" LD_PRELOAD="$peaklib" exec "$@") >"$work/last.out" 2>&1; then
    echo "run.sh: failed: $*" >&2
    tail -n 20 "$work/last.out" >&2
    exit 1
  fi
  t1=$(now)
  elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
}
# The peak resident set in MB of the processes of the last run whose program is $1.
peak_of() {
  awk -v name="$1" '{ n = split($1, p, "/"); if (p[n] == name && $2 > max) max = $2 }
                    END { printf "%.1f", max / 1024 }' "$peaklog"
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
max() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 > a + 0) ? b : a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v + 0 <= g + 0) ? "holds" : "MISSED" }'; }
check_output() {
  if ! grep -q "$1" "$work/last.out"; then
    echo "run.sh: expected \"$1\" in the output of the last run:" >&2
    cat "$work/last.out" >&2
    exit 1
  fi
}

summary="$work/summary.txt"
: >"$summary"
say() { echo "$@" | tee -a "$summary"; }
memory_peaks=""  # "tool MB" lines of every run, for the goal on the largest case

# ---- One case: generate, Setsmith, Crateforge -----------------------------------------
# run_case <label> <files> <folders> <total bytes> <largest file> [crateforge]
run_case() {
  local label=$1 files=$2 folders=$3 total=$4 largest=$5 with_crate=${6:-1}
  local dir="$work/$label"
  echo
  echo "== $label: generating $files files in $folders folders, $((total / 1000000)) MB ..."
  python3 "$root/bench/gen_distro.py" --out "$dir" --files "$files" --folders "$folders" \
    --total-bytes "$total" --max-bytes "$largest" --changed 0.05
  local proj="$dir/proj"
  mkdir -p "$proj" "$dir/archives"
  crlf "[Main]" "FormatName=Sconf" "FormatVersion=2" "ProjectType=verinfotxtonly" "ProjectVer=Project" \
    "UseSvn=0" "ProjectRootDir=.\\" "" \
    "[Setsmith]" "FilesDir=$(winpath "$dir/v1")" "DefaultIssName=default.iss" "OutputDir=.\\installers\\" \
    "VersionsCacheDir=.\\cache\\" "SaveToCache=0" "CreateFull=1" "CreateFull_AllowUpdate=1" \
    "CreateFull_UpdVers=0" "CreateSeparateUpds=0" "CreateSeparateUpds_UpdVers=1" \
    "CreateCumulateUpdate=0" "CreateCumulateUpdate_UpdVers=0" "LangPackages=All" "" \
    "[Crateforge]" "FilesDir=$(winpath "$dir/v1")" "OutputDir=$(winpath "$dir/archives")" \
    "ArchiveFormat=7z" "" "[Locales]" >"$proj/bench.sconf"
  crlf "; Benchmark template" "[Setup]" "AppName=Bench" "AppVerName=Bench" "OutputDir=Output" \
    "SourceDir=." "OutputBaseFilename=setup" "VersionInfoVersion=0.0.0.0" "VersionInfoTextVersion=0" \
    "VersionInfoDescription=0" "" "[Types]" "Name: StandardInstall; Description: Standard" "" \
    "[Icons]" "Name: {group}\\Bench; Filename: {app}\\bench.exe; Components: CurrVersion_Main" "" \
    "[Registry]" "Root: HKCU; Subkey: Software\\Bench; ValueType: string; ValueName: Path; ValueData: {app}; Components: CurrVersion_Main" "" \
    "[Code]" "const" "  AppName = '';" "  AppVer = '';" "  NoFullInstall = false;" "  NoUpdate = true;" \
    "  UpdateFrom = '';" "" "var" "  CurrentVer: String;" "" "function CheckDoNewInstall(): Boolean;" \
    "begin" "  Result := not NoFullInstall;" "end;" >"$proj/default.iss"

  local setsmith="$suite/bin/Setsmith" cache="$proj/cache"
  local b1="" s1="" b2="" s2="" c1="" c2="" m_set="" m_iscc="" m_base=""
  # Every figure is taken with the trees in the page cache: one read first.
  timed "$dir" "$baseline" "$dir/v1"
  timed "$dir" "$baseline" "$dir/v2"
  for ((r = 1; r <= reps; r++)); do
    rm -rf "$cache" "$proj/installers"
    timed "$dir" "$baseline" "$dir/v1"; b1=$(min "$b1" "$elapsed"); m_base=$(max "$m_base" "$(peak_of bench_ReadCrcBaseline)")
    crlf "VerInfoTxt" "v 1" 1 0 0 0 "" >"$proj/bench.vit"
    timed "$proj" "$setsmith" --filepath=bench.sconf "--FilesDir=$(winpath "$dir/v1")" --CreateSeparateUpds=0
    check_output "^Done\.$"
    s1=$(min "$s1" "$elapsed"); m_set=$(max "$m_set" "$(peak_of Setsmith)"); m_iscc=$(max "$m_iscc" "$(peak_of ISCC.exe)")
    # The stand-in compiler's share: the run's script compiled again on its own.
    timed "$cache" "$inno/ISCC.exe" "$(winpath "$cache/bench_1_0_0_0.iss")"; c1=$(min "$c1" "$elapsed")

    timed "$dir" "$baseline" "$dir/v2"; b2=$(min "$b2" "$elapsed"); m_base=$(max "$m_base" "$(peak_of bench_ReadCrcBaseline)")
    crlf "VerInfoTxt" "v 1" 1 0 0 1 "" >"$proj/bench.vit"
    timed "$proj" "$setsmith" --filepath=bench.sconf "--FilesDir=$(winpath "$dir/v2")" --CreateSeparateUpds=1
    check_output "^Done\.$"
    check_output "bench_1_0_0_0_to_1_0_0_1.iss"
    s2=$(min "$s2" "$elapsed"); m_set=$(max "$m_set" "$(peak_of Setsmith)"); m_iscc=$(max "$m_iscc" "$(peak_of ISCC.exe)")
    local t0 t1
    t0=$(now)
    timed "$cache" "$inno/ISCC.exe" "$(winpath "$cache/bench_1_0_0_1.iss")"
    timed "$cache" "$inno/ISCC.exe" "$(winpath "$cache/bench_1_0_0_0_to_1_0_0_1.iss")"
    t1=$(now)
    c2=$(min "$c2" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')")
  done
  local updates
  updates=$(grep -c "Components: UpdFrom_1_0_0_0_Main" "$cache/bench_1_0_0_0_to_1_0_0_1.iss" || true)

  local sb sc bb
  sb=$(awk -v a="$s1" -v b="$s2" 'BEGIN { print a + b }')
  sc=$(awk -v a="$sb" -v b="$c1" -v c="$c2" 'BEGIN { print a - b - c }')
  bb=$(awk -v a="$b1" -v b="$b2" 'BEGIN { print a + b }')
  say ""
  say "Setsmith, $label ($files files, $((total / 1000000)) MB; $updates update entries):"
  say "  first release, full install:     $s1 s  baseline $b1 s  ratio $(ratio "$s1" "$b1")"
  say "  next release, full and update:   $s2 s  baseline $b2 s  ratio $(ratio "$s2" "$b2")"
  say "  both releases:                   ratio $(ratio "$sb" "$bb")  goal <= 1.20: $(verdict "$(ratio "$sb" "$bb")" 1.20)"
  say "  the stand-in compiler alone:     $c1 s and $c2 s; without it ratio $(ratio "$sc" "$bb")"
  say "  peak memory: Setsmith $m_set MB, stand-in compiler $m_iscc MB, baseline $m_base MB"
  memory_peaks+="Setsmith $m_set"$'\n'
  eval "setsmith_time_$label=$sb"

  [ "$crateforge" -eq 1 ] && [ "$with_crate" -eq 1 ] || return 0
  local z="" cf="" m_cf="" m_7z="" size_z="" size_cf=""
  local archive="$dir/archives/bench_1_0_0_1_src.7z"
  for ((r = 1; r <= crate_reps; r++)); do
    rm -f "$dir/direct.7z" "$archive"
    timed "$dir" 7zr a -mx=9 -ms=on "$dir/direct.7z" "$dir/v1/"; z=$(min "$z" "$elapsed"); m_7z=$(max "$m_7z" "$(peak_of 7zr)")
    timed "$proj" "$suite/bin/Crateforge" --filepath=bench.sconf
    check_output "^done\.$"
    cf=$(min "$cf" "$elapsed"); m_cf=$(max "$m_cf" "$(peak_of Crateforge)"); m_7z=$(max "$m_7z" "$(peak_of 7zr)")
  done
  size_z=$(stat -c %s "$dir/direct.7z")
  size_cf=$(stat -c %s "$archive")
  say "Crateforge, $label:"
  say "  Crateforge $cf s  7zr alone $z s  ratio $(ratio "$cf" "$z")  goal <= 1.05: $(verdict "$(ratio "$cf" "$z")" 1.05)"
  say "  archives: $size_cf bytes (Crateforge), $size_z bytes (7zr alone)"
  say "  peak memory: Crateforge $m_cf MB, 7zr $m_7z MB"
  memory_peaks+="Crateforge $m_cf"$'\n'
  rm -f "$dir/direct.7z" "$archive"
}

echo "Working in $work"
df -h "$work" | tail -n 1
say "Machine: $(nproc) CPUs, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(free -g | awk '/^Mem/ { print $2 }') GB; load $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$quick" -eq 1 ]; then
  run_case large 1000 50 50000000 8388608
  run_case small 1000 40 2000000 262144 0
  run_case small10x 10000 400 20000000 262144
else
  run_case large 10000 500 1073741824 33554432
  run_case small 10000 400 20000000 262144 0
  run_case small10x 100000 4000 200000000 262144
fi

growth=$(ratio "$setsmith_time_small10x" "$setsmith_time_small")
largest=$(echo -n "$memory_peaks" | awk '$2 > max { max = $2 } END { print max }')
say ""
say "Setsmith time, 10 times the small files: $growth times  goal <= 11: $(verdict "$growth" 11)"
say "Largest peak memory of a tool: $largest MB  goal < 64: $(verdict "$largest" 63.99)"
echo
echo "Summary:"
cat "$summary"
