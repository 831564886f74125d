#!/usr/bin/env bash
# Builds the project and runs the benchmark on a generated archive.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)"
echo "olm-bench is not wired to a generated archive yet"
