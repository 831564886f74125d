#!/usr/bin/env bash
# Exports every folder of a generated archive of 20,000 mails (an attachment in one of four) to
# a throwaway Dovecot IMAP server on a free port of 127.0.0.1 (STARTTLS, a self-signed
# certificate made here) with olm-bench export --imap, and prints the figures. The server runs
# as this script's own child in a private folder and is stopped by its process id on exit; the
# machine's own mail services are never touched. Run as root: Dovecot's mail processes run as nobody.
#   scripts/bench-imap.sh [WORK_FOLDER]
# WORK_FOLDER (default build/bench-data/imap-work) holds the export's temporary files; point it
# at a tmpfs to measure without the disk.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j 4 --target olm-bench olm-make-fixture

data=build/bench-data
bench=build/release/bin/olm-bench
archive=$data/export.olm
mkdir -p "$data"
if [ ! -f "$archive" ]; then
    build/release/tests/fixtures/olm-make-fixture --messages 20000 --attachments 5000 --message-size 7000 \
        --attachment-size 20000 "$archive"
fi

. scripts/bench-dovecot.sh
server=$(mktemp -d /tmp/olm-bench-dovecot.XXXXXX)
trap 'stop_bench_dovecot "$server"; rm -rf "$server"' EXIT
start_bench_dovecot "$server"

work=${1:-$data/imap-work}
mkdir -p "$work"
TMPDIR=$(cd "$work" && pwd) OLM_BENCH_IMAP_PASSWORD=$bench_imap_password \
    "$bench" export "$archive" --imap "imap://127.0.0.1:$bench_imap_port" --user bench \
    --password-env OLM_BENCH_IMAP_PASSWORD --cafile "$server/cert.pem" | tail -n 1
