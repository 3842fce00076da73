#!/usr/bin/env bash
# Runs the suite's main job on the sample project in examples/: Stampwell stamps
# the version, Setsmith builds the full installer script and, after one file of
# the distribution changed and a folder went, the update scripts, and Crateforge
# packs the sources.
#
# On POSIX there is no Inno Setup: the demo registers the suite's stand-in
# compiler (built from tests/setsmith/isccstandin), which checks each script and
# writes a manifest of what the installer would install and delete instead of
# an installer. Everything happens in a temporary folder with a registry folder
# of its own; the user's registry and PATH are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${KILN_JOBS:-$(nproc 2>/dev/null || echo 2)}

if ! command -v cmake >/dev/null || ! command -v 7zr >/dev/null; then
  echo "Run scripts/test.sh first: it installs what the build and the demo need." >&2
  exit 1
fi

# The tools, the message catalogues and the README that the suite is
# installed with, and the stand-in compiler.
cmake -S . -B build >/dev/null
cmake --build build -j"$jobs" --target Setsmith Stampwell Crateforge Installer kiln_catalogues IsccStandIn >/dev/null

demo=$(mktemp -d "${TMPDIR:-/tmp}/kilnworks-demo.XXXXXX")
cmake --install build --prefix "$demo/suite" >/dev/null        # Installer, bin/, Languages/, ExtTools/7zr.exe
mkdir -p "$demo/Inno Setup 5" "$demo/registry"
cp build/tests/setsmith/IsccStandIn "$demo/Inno Setup 5/ISCC.exe"

# The compiler is found through its uninstall entry, in the 32-bit view of the
# machine hive; the demo's registry is a folder of its own.
export KILNWORKS_REGISTRY="$demo/registry"
printf '[SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Inno Setup 5_is1]\n"InstallLocation"=string:Z:%s\n' \
  "$(printf '%s' "$demo/Inno Setup 5" | tr / '\\')" > "$KILNWORKS_REGISTRY/HKEY_LOCAL_MACHINE.hive"

cp -r examples/kilnsample "$demo/"
cd "$demo/kilnsample"
bin="$demo/suite/bin"
step() { printf '\n=== %s\n' "$*"; }

step "Stampwell: version 1.0.0.0"
"$bin/Stampwell" --filepath=kilnsample.sconf
step "Setsmith: full install of version 1.0.0.0"
"$bin/Setsmith" --filepath=kilnsample.sconf

step "One file of the distribution changes, the manual goes; the working version becomes 1.1.0.0"
printf 'Kiln Sample 1.1\r\n\r\nNow with a changed readme.\r\n' > distro/readme.txt
rm -r distro/docs
printf 'VerInfoTxt\r\nv 1\r\n1\r\n1\r\n0\r\n0\r\n\r\n' > kilnsample_dev.vit
"$bin/Stampwell" --filepath=kilnsample.sconf
step "Setsmith: full install and the updates from 1.0.0.0"
"$bin/Setsmith" --filepath=kilnsample.sconf

step "Generated unit kilnsample_ver.pas"
cat kilnsample_ver.pas
step "Scripts in the versions cache"
ls kiln/iss_cache
step "The update script from 1.0.0.0: its [Files], [InstallDelete] and [Components] entries"
# Each section from its header up to the next one; the script is in the ANSI
# code page, 1251 for the sample's Russian component descriptions.
iconv -f CP1251 -t UTF-8 kiln/iss_cache/kilnsample_1_0_0_0_to_1_1_0_0.iss | tr -d '\r' |
  awk '/^\[/ { show = ($0 == "[Files]" || $0 == "[InstallDelete]" || $0 == "[Components]") }
       show && NF'
step "What the update installer from 1.0.0.0 installs (the stand-in compiler's manifest)"
cat installers/kilnsample_1_0_0_0_to_1_1_0_0.manifest.txt
cat <<'EOF'
(The installer takes a component only where its Check: function returns true.
CurrVersion_Main is in the script for the template's entries that name it, but
CheckDoNewInstall is false in an update, so only UpdFrom_1_0_0_0_Main, whose
CheckUpdate_1_0_0_0 finds 1.0.0.0 installed, and AlwaysInstall go in.)
EOF

step "Crateforge: the sources packed with 7-Zip"
"$bin/Crateforge" --filepath=kilnsample
7zr l sources/kilnsample_1_1_0_0_src.7z | sed -n '/^---/,$p'

win="$root/build-win/stampwell/Stampwell.exe"
if [ -x "$win" ] && command -v wine >/dev/null; then
  step "The Windows build of Stampwell under Wine, on the same project"
  sh "$root/scripts/wine-run.sh" "$root/build-win/wineprefix" "$win" --filepath=kilnsample.sconf </dev/null | tr -d '\r'
fi

printf '\nThe demo project is in %s\n' "$demo/kilnsample"
