#!/usr/bin/env bash
# Builds the suite and runs its tools on the sample project in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DKILN_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"
echo "Built. (The tools' demo steps follow as they are added.)"
