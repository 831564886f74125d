#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the normal build with all tests (unit and gui),
#   2. the engine and its tests again under AddressSanitizer + UndefinedBehaviorSanitizer,
#   3. each fuzz target for about a minute (clang, libFuzzer); a finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== normal build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --timeout 600

echo "== sanitizer build (engine)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOLM_SANITIZE=ON -DOLM_BUILD_APP=OFF -DOLM_BUILD_BENCH=OFF
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan -j "$jobs" -L unit --timeout 900

echo "== fuzz targets"
./scripts/fuzz.sh build/fuzz "${OLM_FUZZ_SECONDS:-60}"

echo "== all tests passed"
