#!/usr/bin/env bash
# Builds the Windows target with mingw-w64 and runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Windows build: not yet wired"
