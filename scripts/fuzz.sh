#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer),
# writes their seeds from the fixture builder and runs each target for a bounded time:
#   scripts/fuzz.sh BUILD_DIR SECONDS [WORKERS]
# Prints the executions of each target and exits non-zero on any finding (crash, leak,
# timeout, out of memory, a run that left files behind). Findings are written to
# BUILD_DIR/fuzz-findings/<target>/; the corpus grows in BUILD_DIR/fuzz-corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 2 || $# -gt 3 ]]; then
    echo "usage: scripts/fuzz.sh BUILD_DIR SECONDS [WORKERS]" >&2
    exit 2
fi
build=$1
seconds=$2
workers=${3:-1}
source_dir=$PWD

# A build folder configured before (the test script's sanitizer build, with its tests) keeps
# its other settings; a new one gets the fuzz targets alone.
if [[ -f $build/CMakeCache.txt ]]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -DOLM_FUZZ=ON >/dev/null
else
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLM_FUZZ=ON \
        -DOLM_BUILD_TESTS=OFF -DOLM_BUILD_APP=OFF -DOLM_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)"

build=$(cd "$build" && pwd)
seeds=$build/fuzz-seeds
findings=$build/fuzz-findings
logs=$build/fuzz-logs
rm -rf "$seeds" "$logs"
mkdir -p "$findings" "$logs"
"$build/tests/fuzz/olm-fuzz-seeds" "$seeds"

# Each fuzzing process keeps its files in a private folder below this one; memory-backed when
# the machine has it, as the targets write and delete many small files.
tmp_base=$build/fuzz-tmp
if [[ -d /dev/shm && -w /dev/shm ]]; then
    tmp_base=$(mktemp -d /dev/shm/olm-fuzz.XXXXXX)
fi
trap 'rm -rf "$tmp_base"' EXIT
export OLM_FUZZ_TMP=$tmp_base
# A small quarantine keeps use-after-free detection while the targets stay fast.
export ASAN_OPTIONS=quarantine_size_mb=16:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# target, dictionary, largest input
targets=(
    "fuzz_open_archive zip.dict 65536"
    "fuzz_item_reader item_xml.dict 16384"
    "fuzz_item_to_message item_xml.dict 32768"
    "fuzz_snapshot - 4096"
    "fuzz_unpack_message mime.dict 32768"
    "fuzz_writer_frames writer_frames.dict 40000"
    "fuzz_writer_input writer_input.dict 32768"
    "fuzz_ini_file - 4096"
)

# Findings of earlier runs stay in the folder; this run counts only its own.
marker=$findings/.run-start
touch "$marker"

failed=0
for entry in "${targets[@]}"; do
    read -r target dict max_len <<<"$entry"
    corpus=$build/fuzz-corpus/$target
    mkdir -p "$corpus" "$findings/$target"
    log=$logs/$target.log
    dict_arg=()
    if [[ $dict != - ]]; then dict_arg=("-dict=$source_dir/tests/fuzz/$dict"); fi
    args=("$corpus" "$seeds/$target" "${dict_arg[@]}" "-max_total_time=$seconds" -timeout=10
          -rss_limit_mb=2048 "-max_len=$max_len" -print_final_stats=1 "-artifact_prefix=$findings/$target/")
    status=0
    if ((workers > 1)); then
        # Independent workers on the shared corpus, each with its own log in the logs folder
        # (fork mode restarts its jobs too often for the slower targets).
        rm -f "$logs/$target".worker-*.log
        (cd "$logs" && "$build/tests/fuzz/$target" "${args[@]}" "-jobs=$workers" "-workers=$workers" >"$log" 2>&1) ||
            status=$?
        for n in $(seq 0 $((workers - 1))); do
            if [[ -f $logs/fuzz-$n.log ]]; then
                mv "$logs/fuzz-$n.log" "$logs/$target.worker-$n.log"
            fi
        done
        worker_logs=("$logs/$target".worker-*.log)
    else
        "$build/tests/fuzz/$target" "${args[@]}" >"$log" 2>&1 || status=$?
        worker_logs=("$log")
    fi
    executions=$(cat "${worker_logs[@]}" | grep -oE 'stat::number_of_executed_units: [0-9]+' |
        awk '{sum += $2} END {print sum + 0}')
    found=$(find "$findings/$target" -type f -newer "$marker" | wc -l)
    echo "$target: ${executions:-0} executions in ${seconds}s, $found finding(s), exit $status"
    if ((status != 0 || found > 0)); then
        failed=1
        cat "$log" "${worker_logs[@]}" | grep -E 'ERROR|SUMMARY|runtime error|left files behind' | head -20 || true
        echo "  log: $log; findings: $findings/$target/"
    fi
done
exit $failed
