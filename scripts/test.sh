#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the normal build with all tests (unit and gui),
#   2. a clang build with AddressSanitizer + UndefinedBehaviorSanitizer and libFuzzer: the unit
#      tests again, then each fuzz target for half a minute; a finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== normal build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --timeout 600

echo "== sanitizer build (engine, its tests and the fuzz targets; clang)"
# One build serves both: the unit tests run under AddressSanitizer + UndefinedBehaviorSanitizer,
# then each fuzz target runs for a bounded time.
CC=clang CXX=clang++ cmake -S . -B build/san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLM_FUZZ=ON \
    -DOLM_BUILD_TESTS=ON -DOLM_BUILD_APP=OFF -DOLM_BUILD_BENCH=OFF
cmake --build build/san -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/san -j "$jobs" -L unit --timeout 900

echo "== fuzz targets"
./scripts/fuzz.sh build/san "${OLM_FUZZ_SECONDS:-30}"

echo "== all tests passed"
