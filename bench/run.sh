#!/usr/bin/env bash
# End-to-end benchmarks: Setsmith and Crateforge on synthetic distributions,
# each goal printed as a ratio against its baseline measured in the same run,
# for the super-user and for an ordinary user.
#
#   Setsmith     a first release (full install), then the next release (full
#                install and one update from the first), with a compiler that
#                does nothing, against bench_ReadCrcBaseline over both trees: a
#                plain walk reading every file once for its CRC-32.
#   SaveToCache  bench_CopyTree (the copy the versions cache gets) against
#                cp -r of the same tree.
#   Crateforge   against cp -r of the tree into the temporary folder, 7zr a
#                -mx=9 -ms=on of the copy and rm -rf of it; its copy and delete
#                alone (an archiver that does nothing) against cp -r and rm -rf.
#   Flushing     7zr of a fresh copy against 7zr of the same copy once it has
#                reached the disk (sync), for the first user only.
#   Memory       the peak resident set of every process, each on its own
#                (bench/PeakMemory.cpp, loaded with LD_PRELOAD).
#
# Usage: bench/run.sh [--quick] [--reps N] [--crate-reps N] [--users "U ..."]
#                     [--suite DIR] [--work DIR] [--keep] [--build DIR]
#                     [--no-crateforge]
#   --quick        small trees (a few minutes); the default are the goal sizes:
#                  3,000 files of 1 GB, 10,000 and 100,000 small files
#   --reps N       runs of each Setsmith and copy measurement, the fastest counts
#                  (default 3)
#   --crate-reps N runs of each measurement with 7-Zip (default 2)
#   --users "U .." who runs the tools (default "root nobody" as root, else only
#                  the current user); runuser switches to each
#   --suite DIR    measure the tools of an installed suite instead of the build's
#   --work DIR     where the trees go (default: a new folder in $TMPDIR or /tmp),
#                  deleted at the end unless --keep; the full sizes need 5 GB
#   --build DIR    the build folder (default: build-bench in the source tree)
#   --no-crateforge  Setsmith and SaveToCache only
# Needs what scripts/test.sh installs, and python3 (installed when missing).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
reps=3
crate_reps=2
users=""
suite_from=""
work=""
keep=0
build="$root/build-bench"
crateforge=1
measure=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --reps) reps=$2; shift ;;
    --crate-reps) crate_reps=$2; shift ;;
    --users) users=$2; shift ;;
    --suite) suite_from=$2; shift ;;
    --work) work=$2; shift ;;
    --keep) keep=1 ;;
    --build) build=$2; shift ;;
    --no-crateforge) crateforge=0 ;;
    --measure) measure=$2; shift ;;  # internal: one user's measurements in folder $2
    -h|--help) sed -n '2,34p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

# ---- Measuring -----------------------------------------------------------------------
now() { date +%s%N; }
# timed <folder> <command...>: runs the command in the folder with the
# peak-memory library, its output into $out; sets elapsed (seconds) and ends
# the script when the command fails.
timed() {
  local folder=$1
  shift
  : >"$peaklog"
  local t0 t1
  t0=$(now)
  if ! (cd "$folder" && KILN_PEAK_LOG="$peaklog" LD_PRELOAD="$peaklib" exec "$@") >"$out" 2>&1; then
    echo "run.sh: failed: $*" >&2
    tail -n 20 "$out" >&2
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
sum() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v + 0 <= g + 0) ? "holds" : "MISSED" }'; }
check_output() {
  if ! grep -q "$1" "$out"; then
    echo "run.sh: expected \"$1\" in the output of the last run:" >&2
    cat "$out" >&2
    exit 1
  fi
}
# The suite's paths are Windows paths; the POSIX build maps drive Z: to /.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
crlf() { printf '%s\r\n' "$@"; }

# in_turn <round> <baseline> <tool>: runs the two, the baseline first in odd
# rounds and the tool first in even ones: whichever runs second pays for what
# the first one left to the file system (written-back pages, freed blocks).
in_turn() {
  if [ $(($1 % 2)) -eq 1 ]; then "$2"; "$3"; else "$3"; "$2"; fi
}

# ---- One user's measurements of one case ------------------------------------------------
# measure_case <label> <files> <MB> <setsmith goal or -> <crateforge 0/1> <flush check 0/1>
measure_case() {
  local label=$1 files=$2 mbytes=$3 goal=$4 with_crate=$5 flush=$6
  local tree="$work/trees/$label" dir="$mine/$label"
  local proj="$dir/proj" cache="$dir/proj/cache" tmpd="$mine/tmp"
  rm -rf "$dir"
  mkdir -p "$proj" "$dir/archives"
  crlf "[Main]" "FormatName=Sconf" "FormatVersion=2" "ProjectType=verinfotxtonly" "ProjectVer=Project" \
    "UseSvn=0" "ProjectRootDir=.\\" "" \
    "[Setsmith]" "FilesDir=$(winpath "$tree/v1")" "DefaultIssName=default.iss" "OutputDir=.\\installers\\" \
    "VersionsCacheDir=.\\cache\\" "SaveToCache=0" "CreateFull=1" "CreateFull_AllowUpdate=1" \
    "CreateFull_UpdVers=0" "CreateSeparateUpds=0" "CreateSeparateUpds_UpdVers=1" \
    "CreateCumulateUpdate=0" "CreateCumulateUpdate_UpdVers=0" "LangPackages=All" "" \
    "[Crateforge]" "FilesDir=$(winpath "$tree/v1")" "OutputDir=$(winpath "$dir/archives")" \
    "ArchiveFormat=7z" "" "[Locales]" >"$proj/bench.sconf"
  crlf "; Benchmark template" "[Setup]" "AppName=Bench" "AppVerName=Bench" "OutputDir=Output" \
    "SourceDir=." "OutputBaseFilename=setup" "VersionInfoVersion=0.0.0.0" "VersionInfoTextVersion=0" \
    "VersionInfoDescription=0" "" "[Types]" "Name: StandardInstall; Description: Standard" "" \
    "[Icons]" "Name: {group}\\Bench; Filename: {app}\\bench.exe; Components: CurrVersion_Main" "" \
    "[Registry]" "Root: HKCU; Subkey: Software\\Bench; ValueType: string; ValueName: Path; ValueData: {app}; Components: CurrVersion_Main" "" \
    "[Code]" "const" "  AppName = '';" "  AppVer = '';" "  NoFullInstall = false;" "  NoUpdate = true;" \
    "  UpdateFrom = '';" "" "var" "  CurrentVer: String;" "" "function CheckDoNewInstall(): Boolean;" \
    "begin" "  Result := not NoFullInstall;" "end;" >"$proj/default.iss"

  local setsmith="$suite/bin/Setsmith"
  local b1="" s1="" b2="" s2="" m_set="" m_base=""
  first_baseline() { timed "$dir" "$baseline" "$tree/v1"; b1=$(min "$b1" "$elapsed"); m_base=$(max "$m_base" "$(peak_of bench_ReadCrcBaseline)"); }
  first_setsmith() {
    crlf "VerInfoTxt" "v 1" 1 0 0 0 "" >"$proj/bench.vit"
    timed "$proj" "$setsmith" --filepath=bench.sconf "--FilesDir=$(winpath "$tree/v1")" --CreateSeparateUpds=0
    check_output "^Done\.$"
    s1=$(min "$s1" "$elapsed"); m_set=$(max "$m_set" "$(peak_of Setsmith)")
  }
  # The next release needs the first one's cache: it always runs after it.
  next_baseline() { timed "$dir" "$baseline" "$tree/v2"; b2=$(min "$b2" "$elapsed"); m_base=$(max "$m_base" "$(peak_of bench_ReadCrcBaseline)"); }
  next_setsmith() {
    crlf "VerInfoTxt" "v 1" 1 0 0 1 "" >"$proj/bench.vit"
    timed "$proj" "$setsmith" --filepath=bench.sconf "--FilesDir=$(winpath "$tree/v2")" --CreateSeparateUpds=1
    check_output "^Done\.$"
    check_output "bench_1_0_0_0_to_1_0_0_1.iss"
    s2=$(min "$s2" "$elapsed"); m_set=$(max "$m_set" "$(peak_of Setsmith)")
  }
  # Every figure is taken with the trees in the page cache: one read first.
  timed "$dir" "$baseline" "$tree/v1"
  timed "$dir" "$baseline" "$tree/v2"
  for ((r = 1; r <= reps; r++)); do
    rm -rf "$cache" "$proj/installers"
    in_turn "$r" first_baseline first_setsmith
    in_turn "$r" next_baseline next_setsmith
  done
  local updates both
  updates=$(grep -c "Components: UpdFrom_1_0_0_0_Main" "$cache/bench_1_0_0_0_to_1_0_0_1.iss" || true)
  both=$(ratio "$(sum "$s1" "$s2")" "$(sum "$b1" "$b2")")
  say ""
  say "[$me] Setsmith, $label ($files files, $mbytes MB; $updates update entries), no compiler:"
  say "  first release, full install:     $s1 s  baseline $b1 s  ratio $(ratio "$s1" "$b1")"
  say "  next release, full and update:   $s2 s  baseline $b2 s  ratio $(ratio "$s2" "$b2")"
  if [ "$goal" = "-" ]; then
    say "  both releases:                   ratio $both"
  else
    say "  both releases:                   ratio $both  goal <= $goal: $(verdict "$both" "$goal")"
  fi
  say "  peak memory: Setsmith $m_set MB, baseline $m_base MB"
  echo "setsmith $label $(sum "$s1" "$s2")" >>"$mine/times"
  echo "memory Setsmith $m_set" >>"$mine/times"

  # SaveToCache's copy of the distribution against cp -r.
  local k="" p=""
  copy_baseline() { timed "$dir" cp -r "$tree/v2" "$dir/copy"; p=$(min "$p" "$elapsed"); rm -rf "$dir/copy"; }
  copy_tool() {
    timed "$dir" "$copytree" "$tree/v2" "$dir/copy"; k=$(min "$k" "$elapsed")
    if ! diff -r -q "$tree/v2" "$dir/copy" >/dev/null; then
      echo "run.sh: the copy of $tree/v2 differs from it" >&2
      exit 1
    fi
    rm -rf "$dir/copy"
  }
  for ((r = 1; r <= reps; r++)); do
    in_turn "$r" copy_baseline copy_tool
  done
  say "[$me] SaveToCache copy, $label: $k s  cp -r $p s  ratio $(ratio "$k" "$p")  goal <= 1.10: $(verdict "$(ratio "$k" "$p")" 1.10)"

  [ "$crateforge" -eq 1 ] && [ "$with_crate" -eq 1 ] || return 0
  # The baselines copy into a folder of the temporary folder, as Crateforge does.
  local archive="$dir/archives/bench_1_0_0_1_src.7z" src="$tmpd/baseline/bench_1_0_0_1_src"
  local cd_base="" cd_tool="" z="" cf="" m_cf="" m_7z=""
  cd_baseline() {
    timed "$dir" sh -c 'mkdir -p "$1" && cp -r "$2" "$1/bench_1_0_0_1_src" && rm -rf "$1"' sh \
      "$tmpd/baseline" "$tree/v1"
    cd_base=$(min "$cd_base" "$elapsed")
  }
  cd_crateforge() {
    timed "$proj" "$nullsuite/bin/Crateforge" --filepath=bench.sconf
    check_output "^done\.$"
    cd_tool=$(min "$cd_tool" "$elapsed")
  }
  z_baseline() {
    rm -f "$dir/direct.7z"
    timed "$dir" sh -c 'mkdir -p "$1" && cp -r "$2" "$1/bench_1_0_0_1_src" && 7zr a -mx=9 -ms=on "$3" "$1/bench_1_0_0_1_src/" && rm -rf "$1"' sh \
      "$tmpd/baseline" "$tree/v1" "$dir/direct.7z"
    z=$(min "$z" "$elapsed"); m_7z=$(max "$m_7z" "$(peak_of 7zr)")
  }
  z_crateforge() {
    rm -f "$archive"
    timed "$proj" "$suite/bin/Crateforge" --filepath=bench.sconf
    check_output "^done\.$"
    cf=$(min "$cf" "$elapsed"); m_cf=$(max "$m_cf" "$(peak_of Crateforge)"); m_7z=$(max "$m_7z" "$(peak_of 7zr)")
  }
  for ((r = 1; r <= reps; r++)); do in_turn "$r" cd_baseline cd_crateforge; done
  for ((r = 1; r <= crate_reps; r++)); do in_turn "$r" z_baseline z_crateforge; done
  if [ -n "$(ls -A "$tmpd")" ]; then
    echo "run.sh: a temporary folder was left in $tmpd" >&2
    exit 1
  fi
  say "[$me] Crateforge, $label:"
  say "  whole run: $cf s  cp -r, 7zr, rm -rf $z s  ratio $(ratio "$cf" "$z")  goal <= 1.05: $(verdict "$(ratio "$cf" "$z")" 1.05)"
  say "  copy and delete alone: $cd_tool s  cp -r, rm -rf $cd_base s  ratio $(ratio "$cd_tool" "$cd_base")  goal <= 1.10: $(verdict "$(ratio "$cd_tool" "$cd_base")" 1.10)"
  say "  archives: $(stat -c %s "$archive") bytes (Crateforge), $(stat -c %s "$dir/direct.7z") bytes (baseline)"
  say "  peak memory: Crateforge $m_cf MB, 7zr $m_7z MB"
  echo "memory Crateforge $m_cf" >>"$mine/times"
  rm -f "$dir/direct.7z" "$archive"

  [ "$flush" -eq 1 ] || return 0
  # Whether the archiver packs a copy still being written back more slowly
  # than one already on the disk.
  local fresh="" flushed=""
  mkdir -p "$tmpd/baseline"
  for ((r = 1; r <= crate_reps; r++)); do
    rm -rf "$src" "$dir/direct.7z"; cp -r "$tree/v1" "$src"
    timed "$dir" 7zr a -mx=9 -ms=on "$dir/direct.7z" "$src/"; fresh=$(min "$fresh" "$elapsed")
    rm -rf "$src" "$dir/direct.7z"; cp -r "$tree/v1" "$src"; sync -f "$src"
    timed "$dir" 7zr a -mx=9 -ms=on "$dir/direct.7z" "$src/"; flushed=$(min "$flushed" "$elapsed")
  done
  rm -rf "$tmpd/baseline" "$dir/direct.7z"
  say "[$me] 7zr of a fresh copy, $label: $fresh s, of a copy flushed first: $flushed s  ratio $(ratio "$fresh" "$flushed")"
}

# Every case for the user running this, into the folder Mine.
measure_all() {
  export KILNWORKS_REGISTRY="$mine/registry" LC_ALL=C TMP="$mine/tmp" TEMP="$mine/tmp"
  mkdir -p "$KILNWORKS_REGISTRY" "$TMP"
  {
    echo "; Kilnworks registry hive HKEY_LOCAL_MACHINE"
    echo
    echo '[SOFTWARE\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Inno Setup 5_is1]'
    echo "\"InstallLocation\"=string:$(winpath "$work/inno")"
  } >"$KILNWORKS_REGISTRY/HKEY_LOCAL_MACHINE.hive"
  peaklog="$mine/peak.log" out="$mine/last.out" summary="$mine/summary.txt"
  : >"$summary"
  : >"$mine/times"
  local flush=$first
  while read -r label files folders total largest goal with_crate; do
    measure_case "$label" "$files" "$((total / 1000000))" "$goal" "$with_crate" "$((flush * with_crate))"
    [ "$with_crate" -eq 1 ] && [ "$crateforge" -eq 1 ] && flush=0
  done <"$work/cases"
  local small large growth memory
  small=$(awk '$1 == "setsmith" && $2 == "small" { print $3 }' "$mine/times")
  large=$(awk '$1 == "setsmith" && $2 == "small10x" { print $3 }' "$mine/times")
  growth=$(ratio "$large" "$small")
  memory=$(awk '$1 == "memory" && $3 > max { max = $3 } END { print max }' "$mine/times")
  say ""
  say "[$me] Setsmith time, 10 times the small files: $growth times  goal <= 11: $(verdict "$growth" 11)"
  say "[$me] Largest peak memory of a tool: $memory MB  goal < 64: $(verdict "$memory" 63.99)"
}

say() { echo "$@" | tee -a "$summary"; }

if [ -n "$measure" ]; then
  # One user's part: the folders come from the run that started it.
  mine=$measure
  work=$(cd "$mine/.." && pwd)
  # shellcheck disable=SC1091
  . "$work/settings"
  me=$(id -un)
  measure_all
  exit 0
fi

# ---- Build and lay out a suite -----------------------------------------------------------
if ! command -v python3 >/dev/null 2>&1; then
  echo "Installing python3 for the tree generator"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends python3
fi
if [ -z "$users" ]; then
  if [ "$(id -u)" -eq 0 ]; then users="root nobody"; else users=$(id -un); fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
jobs=$((jobs > 4 ? 4 : jobs))
echo "Building in $build ..."
cmake -S "$root" -B "$build" -DKILN_BUILD_BENCH=ON -DKILN_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs" --target Setsmith Stampwell Crateforge Installer \
  bench_ReadCrcBaseline bench_CopyTree kiln_peak_memory >/dev/null

if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/kiln-bench.XXXXXX")
else
  mkdir -p "$work"
  work=$(cd "$work" && pwd)
fi
chmod 755 "$work"
cleanup() { if [ "$keep" -eq 0 ]; then rm -rf "$work"; else echo "Kept $work"; fi; }
trap cleanup EXIT

# Everything the users run lies in the work folder, readable by all of them.
suite="$work/suite"
if [ -n "$suite_from" ]; then
  cp -a "$suite_from" "$suite"
else
  cmake --install "$build" --prefix "$suite" >/dev/null
fi
tools="$work/tools"
mkdir -p "$tools" "$work/inno"
cp "$build/bench/bench_ReadCrcBaseline" "$build/bench/bench_CopyTree" "$build/bench/libkiln_peak_memory.so" \
  "$root/bench/run.sh" "$tools/"
# Setsmith's compiler and a Crateforge whose archiver do nothing: only the
# tools' own work is timed against the baselines.
cp "$(type -P true)" "$work/inno/ISCC.exe"
nullsuite="$work/suite-null-archiver"
mkdir -p "$nullsuite/bin" "$nullsuite/ExtTools"
cp "$suite/bin/Crateforge" "$nullsuite/bin/"
cp "$(type -P true)" "$nullsuite/ExtTools/7zr.exe"
cat >"$work/settings" <<EOF
suite="$suite"
nullsuite="$nullsuite"
baseline="$tools/bench_ReadCrcBaseline"
copytree="$tools/bench_CopyTree"
peaklib="$tools/libkiln_peak_memory.so"
reps=$reps
crate_reps=$crate_reps
crateforge=$crateforge
EOF

# label files folders total-bytes largest-file setsmith-goal crateforge
if [ "$quick" -eq 1 ]; then
  printf '%s\n' "large 300 30 50000000 8388608 1.05 0" "small 1000 40 2000000 262144 - 0" \
    "small10x 10000 400 20000000 262144 1.30 1" >"$work/cases"
else
  printf '%s\n' "large 3000 300 1073741824 67108864 1.05 0" "small 10000 400 20000000 262144 - 0" \
    "small10x 100000 4000 200000000 262144 1.30 1" >"$work/cases"
fi
echo "Working in $work"
while read -r label files folders total largest goal with_crate; do
  echo "== $label: generating $files files in $folders folders, $((total / 1000000)) MB ..."
  python3 "$root/bench/gen_distro.py" --out "$work/trees/$label" --files "$files" --folders "$folders" \
    --total-bytes "$total" --max-bytes "$largest" --changed 0.05
done <"$work/cases"
chmod -R a+rX "$work"
df -h "$work" | tail -n 1

machine="Machine: $(nproc) CPUs, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(free -g | awk '/^Mem/ { print $2 }') GB; load $(cut -d' ' -f1-3 /proc/loadavg)"
first=1  # the first user also measures the flushing
for user in $users; do
  mine="$work/as-$user"
  mkdir -p "$mine"
  if [ "$user" = "$(id -un)" ]; then
    first=$first bash "$tools/run.sh" --measure "$mine"
  else
    chown -R "$user" "$mine"
    runuser -u "$user" -- env "first=$first" bash "$tools/run.sh" --measure "$mine"
  fi
  first=0
done
echo
echo "Summary:"
echo "$machine"
for user in $users; do cat "$work/as-$user/summary.txt"; done
