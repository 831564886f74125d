#!/usr/bin/env bash
# Builds the benchmark, generates two OLM archives of 100,000 entries (the real layout, and
# deflated entries with data descriptors) in build/bench-data, and runs olm-bench scan,
# extract and parse on each, and the scan of the first beside a Python zipfile peer
# (bench/peer_open.py); then lists every folder of a third archive in the real layout
# with mail items of about 5 KB (olm-bench list, run twice so the second run is warm); then opens
# every mail row of a fourth archive, messages of about 7 KB with a 20 KB attachment in one of four,
# into messages (olm-bench eml, run twice so the second run is warm); then stores every item of an
# archive of 20,000 mails into one PST file (olm-bench pst), and saves 20,000 mails whose attachments
# repeat the same bytes through the writer program into a PST file that pypff and readpst read
# back (olm-bench export --pst). Then the main window's
# share: the first archive opened through the frame, and a folder of 20,000 mails listed into its
# grid (olm-gui-bench, on a virtual screen), each beside the engine's own figure, and Find and the sender
# report over every folder of the first archive; last, lists an
# inbox of 50,000 mails into the message list view and scrolls it (olm-bench-listview, offscreen),
# beside olm-bench list on the same archive. The export of a fifth archive of 20,000 mails with an
# attachment in one of four to numbered EML files, one MBOX file and a Maildir store (olm-bench
# export) runs between them, with the work folders on the disk and on tmpfs (/dev/shm).
# Then converts the 5,000 mails of a sixth archive into every writer format (olm-bench convert, in
# process and through the writer program), and exports it through the writer program in each
# format (olm-bench export --format). Last, PDF output beside wkhtmltopdf on the same 50 mails.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target olm-bench olm-make-fixture olm-gui-bench olm-bench-listview

data=build/bench-data
make_fixture=build/release/tests/fixtures/olm-make-fixture
bench=build/release/bin/olm-bench
gui_bench=build/release/bin/olm-gui-bench
mkdir -p "$data"

generate() { # name, then olm-make-fixture options
    local archive="$data/$1.olm"
    shift
    if [ ! -f "$archive" ] || [ "$make_fixture" -nt "$archive" ]; then
        "$make_fixture" "$@" "$archive"
    fi
}
generate real --messages 80000 --attachments 20000 --message-size 2900 --attachment-size 3000
generate descriptors --variant descriptors --messages 80000 --attachments 20000 --message-size 2900 --attachment-size 3000
generate list --messages 40000 --attachments 10000 --message-size 5000 --attachment-size 3000
generate eml --messages 4000 --attachments 1000 --message-size 7000 --attachment-size 20000
generate pst --messages 20000 --attachments 2000
generate export --messages 20000 --attachments 5000 --message-size 5000 --attachment-size 20000
generate writer --messages 5000 --attachments 1250 --message-size 7000 --attachment-size 20000
generate pstrepeat --messages 20000 --attachments 5000 --attachment-size 20000 --distinct-attachments 50

for archive in "$data/real.olm" "$data/descriptors.olm"; do
    "$bench" scan "$archive"
    "$bench" extract "$archive"
    "$bench" parse "$archive"
done
# The open beside a peer: Python's zipfile opens the same archive and walks its entry names,
# round by round with ours (compare the best round of each).
for round in 1 2 3 4 5; do
    "$bench" scan "$data/real.olm" | head -n 1
    python3 bench/peer_open.py "$data/real.olm"
done
"$bench" list "$data/list.olm" >/dev/null
"$bench" list "$data/list.olm" | tail -n 1
rm -rf "$data/eml-out"
"$bench" eml "$data/eml.olm" "$data/eml-out" >/dev/null
"$bench" eml "$data/eml.olm" "$data/eml-out" | tail -n 1
rm -rf "$data/writer-out"
"$bench" convert "$data/writer.olm" "$data/writer-out" | tail -n 7
rm -rf "$data/writer-out"
"$bench" convert "$data/writer.olm" "$data/writer-out" --writer | tail -n 7
for format in msg txt rtf doc html mhtml eml; do
    rm -rf "$data/writer-out"
    echo "export through the writer program as $format"
    "$bench" export "$data/writer.olm" --format "$format" --out "$data/writer-out" | tail -n 1
done

rm -f "$data/pst.pst"
"$bench" pst "$data/pst.olm" "$data/pst.pst"
# The whole save road into a PST file through the writer program, with attachments whose bytes
# repeat; then what two independent readers find in the store.
rm -rf "$data/pst-out" "$data/pst-readpst"
"$bench" export "$data/pstrepeat.olm" --pst "$data/pst-out" | tail -n 1
/usr/bin/python3 - "$data/pst-out"/*.PST "$data/pst-readpst" <<'READERS'
import sys
sys.path.insert(0, "tests/tools/pst")
import pst_judge as judge
for name, dump in (("pypff", judge.pypff_dump(sys.argv[1])), ("readpst", judge.readpst_dump(sys.argv[1], sys.argv[2]))):
    messages = [m for f in dump["folders"] for m in f["messages"]]
    print('{"reader":"%s", "messages":%d, "attachments":%d}'
          % (name, len(messages), sum(len(m["attachments"]) for m in messages)))
READERS

# The engine's work and scratch folders live below TMPDIR.
for tmp in "$data/export-tmp" /dev/shm/olm-export-bench-tmp; do
    for target in eml mbox maildir; do
        rm -rf "$tmp" "$data/export-out" "$data/export-out.mbox"
        mkdir -p "$tmp"
        case $target in
        eml) output=(--eml "$data/export-out") ;;
        mbox) output=(--mbox "$data/export-out.mbox") ;;
        maildir) output=(--maildir "$data/export-out") ;;
        esac
        echo "export to $target, work folders in $tmp"
        TMPDIR="$tmp" "$bench" export "$data/export.olm" "${output[@]}" | tail -n 1
    done
    rm -rf "$tmp"
done

[ -f "$data/inbox20k.olm" ] || "$gui_bench" write-folder "$data/inbox20k.olm" 20000 >/dev/null
"$bench" scan "$data/real.olm" | head -n 1
"$gui_bench" open "$data/real.olm"
# Find over every folder (subject contains a word) and the sender report, beside the engine's listing.
"$bench" list "$data/real.olm" | tail -n 1
"$gui_bench" find "$data/real.olm" report
"$gui_bench" report "$data/real.olm" 3
"$bench" list "$data/inbox20k.olm" | tail -n 1
"$gui_bench" list "$data/inbox20k.olm" Local/Inbox

listview=$data/listview50k.olm
if [ ! -f "$listview" ]; then
    QT_QPA_PLATFORM=offscreen build/release/bin/olm-bench-listview make 50000 "$listview"
fi
"$bench" list "$listview" | tail -n 1
QT_QPA_PLATFORM=offscreen build/release/bin/olm-bench-listview run "$listview"

# PDF output beside wkhtmltopdf on the same 50 mails (one round; bench/pdf-vs-wkhtmltopdf.sh).
ROUNDS=1 bench/pdf-vs-wkhtmltopdf.sh 2>/dev/null
