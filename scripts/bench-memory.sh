#!/usr/bin/env bash
# The peak memory and time of items with large parts in every output type (olm-bench memory):
# archives with one attachment of 200 MiB or 1 GiB, and one with a mail whose item file is 200
# MiB, generated in a private folder; each output type exported from them (and the large mail
# opened as the preview does), its process tree sampled. IMAP uploads go to a throwaway Dovecot
# server on a free port of 127.0.0.1 (STARTTLS, a certificate made here), started as this script's
# own child and stopped by its process id; PDF output runs on a virtual X server. Needs about 12
# GB of free disk below MEMORY_BENCH_DIR (default /var/tmp), which is all removed at the end. Run
# as root: Dovecot's mail processes run as nobody.
#   scripts/bench-memory.sh [olm-bench memory options, e.g. --archives attach-200M --types eml,pst]
#   OLM_BENCH_PROGRAM=PATH   an older build's olm-bench for the runs (the figures before a change)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j 4 --target olm-bench olm_writer_program PrintHtml pspdf

bench=$PWD/build/release/bin/olm-bench
# Short: the writer program's socket lies below the runs' TMPDIR, and a socket path has at most 107 bytes.
base=$(mktemp -d "${MEMORY_BENCH_DIR:-/var/tmp}/olmm.XXXXXX")
server=$base/imap
. scripts/bench-dovecot.sh
trap 'stop_bench_dovecot "$server"; rm -rf "$base"' EXIT

mkdir -p "$base/tmp" "$base/data"
# Dovecot's processes run as nobody and reach the server folder; the runs' folders stay private.
chmod 755 "$base"
chmod 700 "$base/tmp" "$base/data"
start_bench_dovecot "$server"

program=()
[ -n "${OLM_BENCH_PROGRAM:-}" ] && program=(--program "$OLM_BENCH_PROGRAM")
TMPDIR=$base/tmp OLM_BENCH_IMAP_PASSWORD=$bench_imap_password xvfb-run -a "$bench" memory --data "$base/data" \
    --imap "imap://127.0.0.1:$bench_imap_port" --user bench --password-env OLM_BENCH_IMAP_PASSWORD \
    --cafile "$server/cert.pem" --imap-store "$server/home/bench/Maildir" "${program[@]}" "$@"
