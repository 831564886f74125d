#!/usr/bin/env bash
# PDF output beside wkhtmltopdf on the same 50 mails (plus the archive's contacts, events, tasks
# and notes). Ours: the whole export road of olm-bench export --format pdf (the writer's MHTML
# page, the HTML printer, the queue's converter and Ghostscript). The peer: wkhtmltopdf, one
# process per message as it is used, on the writer's HTML page of each of the same items.
# wkhtmltopdf is only the yardstick here (Debian's package "wkhtmltopdf"); the program never
# calls it. Prints seconds per message for both, the ratio, and where our time goes: the writer's
# hand-off (an MHTML export of the same items), rendering and the Ghostscript job per page, and
# the start-up (one page printed alone). There is no PostScript stage: the browser engine prints
# the page as PDF, which Ghostscript rewrites with the queue's settings. Last, Ghostscript alone on
# one of the run's PDFs, with the queue's settings: started for each page as a converter without
# the run's service does, and kept loaded for page after page as the service does.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/release/bin/olm-bench
data=build/bench-data/pdf
rounds=${ROUNDS:-3}
mkdir -p "$data"
rm -rf "$data/run"
# Everything the runs write stays in this run's folders. TMPDIR is a short path: the writer
# program's socket lives below it, and a socket path has at most 107 bytes.
TMPDIR=$(mktemp -d /var/tmp/olm-pdf-bench.XXXXXX)
trap 'rm -rf "$TMPDIR"' EXIT
export TMPDIR XDG_DATA_HOME=$PWD/$data/run/data XDG_CONFIG_HOME=$PWD/$data/run/config
export XDG_RUNTIME_DIR=$PWD/$data/run/runtime
mkdir -p "$TMPDIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

archive=$data/pdf50.olm
[ -f "$archive" ] || build/release/tests/fixtures/olm-make-fixture --messages 50 --attachments 12 \
    --message-size 5000 "$archive" >/dev/null
if ! command -v wkhtmltopdf >/dev/null; then
    echo "wkhtmltopdf is not installed (apt-get install wkhtmltopdf); only our figures follow" >&2
fi

gs_settings=(-dNOPAUSE -dSAFER -sDEVICE=pdfwrite -r600 -dAutoRotatePages=/PageByPage -dCompatibilityLevel=1.4
    -dPDFSETTINGS=/prepress)
gs_pages=10

# Seconds a page for Ghostscript started once per page on PDF $1, results in folder $2.
gs_started_per_page() {
    local start i
    start=$(date +%s.%N)
    for i in $(seq 1 "$gs_pages"); do
        gs -q "${gs_settings[@]}" -dBATCH "-sOutputFile=$2/once$i.pdf" - <"$1" >/dev/null
    done
    awk -v s="$start" -v e="$(date +%s.%N)" -v n="$gs_pages" 'BEGIN { print (e - s) / n }'
}

# Seconds a page for one Ghostscript kept loaded, taking the pages as commands at its prompt.
gs_loaded_per_page() {
    local start i
    start=$(date +%s.%N)
    for i in $(seq 1 "$gs_pages"); do
        printf '<< /OutputFile (%s) >> setpagedevice (%s) run << /OutputFile (/dev/null) >> setpagedevice\n' \
            "$2/loaded$i.pdf" "$1"
    done | gs -q "${gs_settings[@]}" -dNOPROMPT "--permit-file-read=$PWD/$data/*" "--permit-file-write=$PWD/$data/*" \
        --permit-file-write=/dev/null -sOutputFile=/dev/null >/dev/null
    awk -v s="$start" -v e="$(date +%s.%N)" -v n="$gs_pages" 'BEGIN { print (e - s) / n }'
}

divide() { # a b
    awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'
}

json() { # file key
    sed -n "s/.*\"$2\":\([0-9.]*\).*/\1/p" "$1" | tail -n 1
}

"$bench" export "$archive" --format html --out "$data/run/html" >/dev/null
items=$(find "$data/run/html" -name '*.HTML' | wc -l)
for round in $(seq 1 "$rounds"); do
    rm -rf "$data/run/pdf" "$data/run/mhtml" "$data/run/wk"
    "$bench" export "$archive" --format pdf --out "$data/run/pdf" >"$data/run/ours.json"
    ours=$(json "$data/run/ours.json" seconds_per_pdf)
    saved=$(json "$data/run/ours.json" saved)
    peer=
    if command -v wkhtmltopdf >/dev/null; then
        mkdir -p "$data/run/wk"
        start=$(date +%s.%N)
        n=0
        while IFS= read -r page; do
            n=$((n + 1))
            wkhtmltopdf -q --disable-javascript --disable-local-file-access "$page" "$data/run/wk/$n.pdf" \
                >/dev/null 2>&1 || true
        done < <(find "$data/run/html" -name '*.HTML')
        peer=$(divide "$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')" "$items")
    fi
    "$bench" export "$archive" --format mhtml --out "$data/run/mhtml" >"$data/run/mhtml.json"
    handoff=$(divide 1 "$(json "$data/run/mhtml.json" messages_per_s)")
    page=$(find "$data/run/mhtml" -name '*.mht' -print -quit)
    "$bench" pdf "$page" "$data/run/one" --count 1 >"$data/run/one.json"
    printf 'round %d: ours %.3f s a message (%s PDFs, %s pages at once), wkhtmltopdf %s s a message' \
        "$round" "$ours" "$saved" "$(json "$data/run/ours.json" parallel_pages)" "${peer:+$(printf %.3f "$peer")}"
    [ -n "$peer" ] && printf ', %.2fx' "$(divide "$peer" "$ours")"
    printf '\n  per page: render %.0f ms, Ghostscript job %.0f ms; writer hand-off %.4f s a message; start-up and one page alone %.2f s\n' \
        "$(json "$data/run/ours.json" render_ms_per_page)" "$(json "$data/run/ours.json" ghostscript_job_ms_per_page)" \
        "$handoff" "$(json "$data/run/one.json" seconds)"
    mkdir -p "$data/run/gs"
    sample=$PWD/$(find "$data/run/pdf" -name '*.pdf' -print -quit)
    printf '  Ghostscript alone: %.3f s a page started for each page, %.3f s a page kept loaded; load %s\n' \
        "$(gs_started_per_page "$sample" "$data/run/gs")" "$(gs_loaded_per_page "$sample" "$PWD/$data/run/gs")" \
        "$(cut -d' ' -f1-3 /proc/loadavg)"
done
