#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#   1. the checks of the source tree (formatting, no GUI headers in headless code, logging):
#      they need no build, so a slip fails the run in seconds,
#   2. the normal build with all tests (unit and gui),
#   3. a clang build with AddressSanitizer + UndefinedBehaviorSanitizer and libFuzzer: every test
#      again (offscreen) but those that show the web view under a virtual X server, then each
#      fuzz target for half a minute; a finding fails the run.
# The tests of each run get temporary, configuration, data, cache and runtime folders of their
# own, so runs beside each other never meet in one folder.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== source tree"
./scripts/check-tree.sh

run_folder=$(mktemp -d)
trap 'rm -rf "$run_folder"' EXIT
# ctest with the run's private folders; not the builds, as ccache keeps its cache in XDG_CACHE_HOME.
private_ctest() {
    local name
    for name in tmp config data cache runtime; do
        mkdir -p -m 0700 "$run_folder/$name"
    done
    TMPDIR=$run_folder/tmp XDG_CONFIG_HOME=$run_folder/config XDG_DATA_HOME=$run_folder/data \
        XDG_CACHE_HOME=$run_folder/cache XDG_RUNTIME_DIR=$run_folder/runtime ctest "$@"
}

echo "== normal build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$jobs"
private_ctest --test-dir build/release -j "$jobs" --timeout 1800

echo "== sanitizer build (everything but the benchmarks, and the fuzz targets; clang)"
# One build serves both: the tests run under AddressSanitizer + UndefinedBehaviorSanitizer,
# then each fuzz target runs for a bounded time.
CC=clang CXX=clang++ cmake -S . -B build/san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLM_FUZZ=ON \
    -DOLM_BUILD_TESTS=ON -DOLM_BUILD_APP=ON -DOLM_BUILD_BENCH=OFF
cmake --build build/san -j "$jobs"
# The web engine (in the application and PrintHtml) frees some of its own objects with a
# mismatched size and leaves system-library allocations behind (scripts/lsan.supp), so that one
# check is off. The tests that show pages under a virtual X server also leak in the display's
# unnamed driver modules: they run in the normal build only.
webengine_tests='^(app_browser_tests|frame_walk_tests|help_walk_tests|preview_browser_tests|writer_browser_tests)$'
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:new_delete_type_mismatch=0 \
    LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    private_ctest --test-dir build/san -j "$jobs" -E "$webengine_tests" --timeout 1800

echo "== fuzz targets"
./scripts/fuzz.sh build/san "${OLM_FUZZ_SECONDS:-30}"

echo "== all tests passed"
