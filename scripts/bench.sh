#!/usr/bin/env bash
# Builds the benchmarks, generates OLM archives in build/bench-data and prints the speed of each
# road a user waits on beside a Python peer doing the same job with the standard library
# (bench/peers/*.py, each says what it does and leaves out), one line per road: ours, the peer and
# how many times faster ours is. Each pair runs alternately on the same archive for
# OLM_BENCH_ROUNDS rounds (3 by default) and the best round of each side counts; every run has its
# own TMPDIR and XDG folders. The roads:
#   open      olm-bench scan (signature scan and index) on 100,000 entries; zipfile
#   list      olm-bench list on 40,000 mails of about 5 KB
#   parse     olm-bench parse, item XML per second, on the open archive
#   build     olm-bench eml: 4,000 mails of about 7 KB, a 20 KB attachment in one of four
#   export    olm-bench export --eml/--mbox/--maildir of OLM_BENCH_MAILS mails (2,000 by default,
#             so that the whole script takes about ten minutes on a quiet machine; OLM_BENCH_MAILS=20000
#             gives the full-size figures) of about 5 KB, a 20 KB attachment in one of four, work
#             folders and output on the disk; EML once more on tmpfs (/dev/shm)
# Then, without a peer and once each, the same archive through the writer program in every format
# (olm-bench export --format) and into a PST file (--pst). Last, the engine's and the main window's
# further figures: scan, extract and parse of deflated entries with data descriptors; conversion
# in process and through the writer program; HTML beside MHTML for one mail to 1,000, 5,000 and
# 20,000 addresses; storing into a PST file (olm-bench pst), and saving 20,000 mails whose
# attachments repeat the same bytes through the writer program into a PST file that pypff and
# readpst read back (olm-bench export --pst); the main window's share of opening,
# listing, Find and the sender report (olm-gui-bench, offscreen), and the message list view
# scrolled over 50,000 mails (olm-bench-listview), each beside the engine's own figure; and PDF
# output beside wkhtmltopdf on the same 50 mails.
#   scripts/bench.sh --memory [OPTIONS]: instead, the peak memory of items with large parts in every
#   output type (scripts/bench-memory.sh, which takes the options).
set -euo pipefail
if [ "${1:-}" = --memory ]; then
    shift
    exec "$(dirname "$0")/bench-memory.sh" "$@"
fi
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "${CMAKE_BUILD_PARALLEL_LEVEL:-3}" \
    --target olm-bench olm-make-fixture olm-gui-bench olm-bench-listview PrintHtml pspdf

data=build/bench-data
make_fixture=build/release/tests/fixtures/olm-make-fixture
bench=build/release/bin/olm-bench
gui_bench=build/release/bin/olm-gui-bench
peers=bench/peers
python=${PYTHON:-python3}
mails=${OLM_BENCH_MAILS:-2000}
rounds=${OLM_BENCH_ROUNDS:-3}
mkdir -p "$data"
started=$SECONDS

generate() { # name, then olm-make-fixture options
    local archive="$data/$1.olm"
    shift
    if [ ! -f "$archive" ] || [ "$make_fixture" -nt "$archive" ]; then
        "$make_fixture" "$@" "$archive" >/dev/null
    fi
}
generate real --messages 80000 --attachments 20000 --message-size 2900 --attachment-size 3000
generate descriptors --variant descriptors --messages 80000 --attachments 20000 --message-size 2900 --attachment-size 3000
generate list --messages 40000 --attachments 10000 --message-size 5000 --attachment-size 3000
generate eml --messages 4000 --attachments 1000 --message-size 7000 --attachment-size 20000
generate pst --messages 20000 --attachments 2000
generate pstrepeat --messages 20000 --attachments 5000 --attachment-size 20000 --distinct-attachments 50
generate "export-$mails" --messages "$mails" --attachments $((mails / 4)) --message-size 5000 --attachment-size 20000
for recipients in 1000 5000 20000; do
    generate "recipients-$recipients" --messages 1 --attachments 0 --recipients "$recipients"
done
export_archive=$data/export-$mails.olm

# Every run gets a folder of its own below one of these, removed after the run. On the disk it is
# /var/tmp: the writer program's socket lives below TMPDIR, and a socket path has at most 107 bytes.
disk_runs=$(mktemp -d /var/tmp/olmb.XXXXXX)
tmpfs_runs=$(mktemp -d /dev/shm/olmb.XXXXXX)
trap 'rm -rf "$disk_runs" "$tmpfs_runs"' EXIT

# Runs a road function (given its run folder) with TMPDIR and the XDG folders inside a fresh
# folder below the base; prints what the road prints.
isolated() { # base, road function
    local run
    run=$(mktemp -d "$1/r.XXXXXX")
    mkdir -p "$run/tmp" "$run/config" "$run/data" "$run/cache" "$run/state" "$run/runtime"
    chmod 700 "$run/runtime"
    (
        export TMPDIR=$run/tmp XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data \
            XDG_CACHE_HOME=$run/cache XDG_STATE_HOME=$run/state XDG_RUNTIME_DIR=$run/runtime
        "$2" "$run"
    )
    rm -rf "$run"
}

# The sum of the keys of one JSON line on standard input.
figure() { # key...
    "$python" -c 'import json, sys
line = json.loads(sys.stdin.read())
print(sum(float(line[key]) for key in sys.argv[1:]))' "$@"
}

# The road functions print their one figure. Ours first, then the peer's.
ours_open() { "$bench" scan "$data/real.olm" | sed -n 1p | figure scan_seconds index_seconds; }
peer_open() { "$python" "$peers/open.py" "$data/real.olm" | figure seconds; }
ours_list() { "$bench" list "$data/list.olm" | tail -n 1 | figure items_per_s; }
peer_list() { "$python" "$peers/list.py" "$data/list.olm" | figure items_per_s; }
ours_parse() { "$bench" parse "$data/real.olm" | figure mb_per_s; }
peer_parse() { "$python" "$peers/parse.py" "$data/real.olm" | figure mb_per_s; }
ours_build() { "$bench" eml "$data/eml.olm" "$1/out" | tail -n 1 | figure messages_per_s; }
peer_build() { "$python" "$peers/build.py" "$data/eml.olm" "$1/out" | figure messages_per_s; }
ours_eml() { "$bench" export "$export_archive" --eml "$1/out" | tail -n 1 | figure messages_per_s; }
peer_eml() { "$python" "$peers/export.py" "$export_archive" --eml "$1/out" | figure messages_per_s; }
ours_mbox() { "$bench" export "$export_archive" --mbox "$1/out.mbox" | tail -n 1 | figure messages_per_s; }
peer_mbox() { "$python" "$peers/export.py" "$export_archive" --mbox "$1/out.mbox" | figure messages_per_s; }
ours_maildir() { "$bench" export "$export_archive" --maildir "$1/out" | tail -n 1 | figure messages_per_s; }
peer_maildir() { "$python" "$peers/export.py" "$export_archive" --maildir "$1/out" | figure messages_per_s; }

# Formats the best figure, and how far the worst round fell below it (in per cent).
best_of() { # "higher" or "lower" is better, unit, figures...
    local better=$1 unit=$2
    shift 2
    "$python" -c 'import sys
better, unit, values = sys.argv[1], sys.argv[2], [float(v) for v in sys.argv[3:]]
best, worst = (max, min) if better == "higher" else (min, max)
b, w = best(values), worst(values)
number = f"{b:.2f}" if b < 10 else f"{b:,.0f}"
print(f"{number} {unit}", b, round(abs(w - b) / b * 100) if b else 0)' "$better" "$unit" "$@"
}

echo "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
printf '%-26s %16s %16s %9s   %s\n' road ours "Python peer" "ours/peer" "worst round below best: ours, peer"
# Runs ours and the peer alternately (the order swapped each round) and prints the road's line.
compare() { # label, "higher" or "lower" is better, unit, base folder, road name
    local label=$1 better=$2 unit=$3 base=$4 road=$5 round
    local ours=() peer=()
    for ((round = 0; round < rounds; round++)); do
        if ((round % 2 == 0)); then
            ours+=("$(isolated "$base" "ours_$road")")
            peer+=("$(isolated "$base" "peer_$road")")
        else
            peer+=("$(isolated "$base" "peer_$road")")
            ours+=("$(isolated "$base" "ours_$road")")
        fi
    done
    local ours_text ours_unit ours_best ours_spread peer_text peer_unit peer_best peer_spread ratio
    read -r ours_text ours_unit ours_best ours_spread < <(best_of "$better" "$unit" "${ours[@]}")
    read -r peer_text peer_unit peer_best peer_spread < <(best_of "$better" "$unit" "${peer[@]}")
    if [ "$better" = higher ]; then
        ratio=$("$python" -c "print(f'{$ours_best / $peer_best:.1f}x')")
    else
        ratio=$("$python" -c "print(f'{$peer_best / $ours_best:.1f}x')")
    fi
    printf '%-26s %16s %16s %9s   %s%%, %s%%\n' "$label" "$ours_text $ours_unit" "$peer_text $peer_unit" \
        "$ratio" "$ours_spread" "$peer_spread"
}

compare "open (100,000 entries)" lower s "$disk_runs" open
compare "list (40,000 mails)" higher items/s "$disk_runs" list
compare "parse (item XML)" higher MB/s "$disk_runs" parse
compare "build messages (4,000)" higher msg/s "$disk_runs" build
compare "export EML ($mails)" higher msg/s "$disk_runs" eml
compare "export MBOX ($mails)" higher msg/s "$disk_runs" mbox
compare "export Maildir ($mails)" higher msg/s "$disk_runs" maildir
compare "export EML ($mails) tmpfs" higher msg/s "$tmpfs_runs" eml

# No peer: the export road through the writer program in each format, and into a PST file; one
# run each.
writer_road() { # run folder; the format in $format
    local target=(--format "$format" --out "$1/out")
    if [ "$format" = pst ]; then
        target=(--pst "$1/out")
    fi
    "$bench" export "$export_archive" "${target[@]}" | tail -n 1 | figure messages_per_s
}
for format in msg txt rtf doc html mhtml eml pst; do
    rate=$(isolated "$disk_runs" writer_road)
    read -r text unit _ _ < <(best_of higher items/s "$rate")
    printf '%-26s %16s %16s %9s\n' "writer $format ($mails)" "$text $unit" - -
done
echo "load average $(cut -d ' ' -f 1-3 /proc/loadavg), $((SECONDS - started)) s so far"

echo
echo "Further figures of the engine and the main window"
further() { # run folder
    # The preview's browser engine in the main window refuses to start as root with its sandbox.
    if [ "$(id -u)" -eq 0 ]; then
        export QTWEBENGINE_DISABLE_SANDBOX=1
    fi
    "$bench" extract "$data/real.olm"
    "$bench" scan "$data/descriptors.olm" | sed -n 1p
    "$bench" extract "$data/descriptors.olm"
    "$bench" parse "$data/descriptors.olm"
    "$bench" convert "$export_archive" "$1/convert" | tail -n 7
    rm -rf "$1/convert"
    "$bench" convert "$export_archive" "$1/convert" --writer | tail -n 7
    # One mail to many, HTML beside MHTML: both grow in step with the addresses.
    for recipients in 1000 5000 20000; do
        "$bench" convert "$data/recipients-$recipients.olm" "$1/recipients" --format html,mhtml | tail -n 2 |
            sed "s/^{/{\"recipients\":$recipients, /"
        rm -rf "$1/recipients"
    done
    "$bench" pst "$data/pst.olm" "$1/pst.pst"
    # The whole save road into a PST file through the writer program, with attachments whose bytes
    # repeat; then what two independent readers find in the store.
    "$bench" export "$data/pstrepeat.olm" --pst "$1/pst-out" | tail -n 1
    /usr/bin/python3 - "$1/pst-out"/*.PST "$1/pst-readpst" <<'READERS'
import sys
sys.path.insert(0, "tests/tools/pst")
import pst_judge as judge
for name, dump in (("pypff", judge.pypff_dump(sys.argv[1])), ("readpst", judge.readpst_dump(sys.argv[1], sys.argv[2]))):
    messages = [m for f in dump["folders"] for m in f["messages"]]
    print('{"reader":"%s", "messages":%d, "attachments":%d}'
          % (name, len(messages), sum(len(m["attachments"]) for m in messages)))
READERS

    [ -f "$data/inbox20k.olm" ] || "$gui_bench" write-folder "$data/inbox20k.olm" 20000 >/dev/null
    "$gui_bench" open "$data/real.olm"
    # Find over every folder (subject contains a word) and the sender report, beside the engine's listing.
    "$bench" list "$data/real.olm" | tail -n 1
    "$gui_bench" find "$data/real.olm" report
    "$gui_bench" report "$data/real.olm" 3
    "$bench" list "$data/inbox20k.olm" | tail -n 1
    "$gui_bench" list "$data/inbox20k.olm" Local/Inbox

    local listview=$data/listview50k.olm
    if [ ! -f "$listview" ]; then
        QT_QPA_PLATFORM=offscreen build/release/bin/olm-bench-listview make 50000 "$listview"
    fi
    "$bench" list "$listview" | tail -n 1
    QT_QPA_PLATFORM=offscreen build/release/bin/olm-bench-listview run "$listview"
}
isolated "$disk_runs" further

# PDF output beside wkhtmltopdf on the same 50 mails (one round; bench/pdf-vs-wkhtmltopdf.sh).
ROUNDS=1 bench/pdf-vs-wkhtmltopdf.sh 2>/dev/null

# On a busy machine the processor time of the runs says more than the time they took.
times >"$disk_runs/times"
echo "load average $(cut -d ' ' -f 1-3 /proc/loadavg), $((SECONDS - started)) s in all," \
    "processor time of the runs $(awk 'END { split($1, u, "m"); split($2, s, "m")
        printf "%.0f s user, %.0f s system", u[1] * 60 + u[2], s[1] * 60 + s[2] }' "$disk_runs/times")"
