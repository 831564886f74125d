#!/usr/bin/env bash
# Installs what is missing, builds the viewer with the helper programs it starts (the writer
# program, PrintHtml and pspdf) and starts it (olm-viewer); extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target olm-viewer olm_writer_program PrintHtml pspdf
exec ./build/release/bin/olm-viewer "$@"
