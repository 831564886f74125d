#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the normal build with all tests (unit and gui),
#   2. a clang build with AddressSanitizer + UndefinedBehaviorSanitizer and libFuzzer: every test
#      again but those that drive the web view, then each fuzz target for half a minute; a finding
#      fails the run,
#   3. the checks of the source tree (formatting, no GUI headers in headless code, logging).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== normal build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --timeout 600

echo "== sanitizer build (everything but the benchmarks, and the fuzz targets; clang)"
# One build serves both: the tests run under AddressSanitizer + UndefinedBehaviorSanitizer,
# then each fuzz target runs for a bounded time.
CC=clang CXX=clang++ cmake -S . -B build/san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLM_FUZZ=ON \
    -DOLM_BUILD_TESTS=ON -DOLM_BUILD_APP=ON -DOLM_BUILD_BENCH=OFF
cmake --build build/san -j "$jobs"
# The web engine's own processes do not run under AddressSanitizer: the tests that need it
# (label webengine) run in the normal build only.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/san -j "$jobs" -LE webengine --timeout 900

echo "== fuzz targets"
./scripts/fuzz.sh build/san "${OLM_FUZZ_SECONDS:-30}"

echo "== source tree"
./scripts/check-tree.sh

echo "== all tests passed"
