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
exec wine "$@"
