#!/bin/sh
# Runs a Windows program of the build under Wine: wine-run.sh PREFIX PROGRAM [ARGS...]
# The settings keep runs quiet and reproducible: no debug channels, no display, a
# fixed locale (C.UTF-8, or KILN_WINE_LOCALE: a program under Wine takes its
# language and code pages from it), and no offer to install Mono or Gecko into a
# new prefix.
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEARCH=win64
export WINEDEBUG=-all
export LC_ALL="${KILN_WINE_LOCALE:-C.UTF-8}"
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# scripts/wine-tests.sh keeps one wineserver for the whole run. Without it (ctest
# run by hand) the first program starts one, staying a minute after the last
# program, and Wine's services are started here with no output to hold open:
# started by the program itself, they would keep its output pipe open and
# ctest would wait for ever.
if wineserver -p60 </dev/null >/dev/null 2>&1; then
  wineboot </dev/null >/dev/null 2>&1
fi
# The error output goes to a file, shown when the program has ended: Wine
# hands every process the unix error output of its parent, and a process Wine
# leaves hanging in its start (a compiler whose parent a killed-run test ended
# while starting it) would otherwise hold CTest's pipe open, so that CTest
# waited for this test until its timeout although the test had ended.
errors=$(mktemp "${TMPDIR:-/tmp}/kiln-wine-errors.XXXXXX") || exit 125
wine "$@" 2>"$errors"
status=$?
cat "$errors" >&2
rm -f "$errors"
exit $status
