#!/usr/bin/env bash
# Checks of the source tree that no compiler makes:
#   - every tracked C++ file is formatted with the committed .clang-format,
#   - the engine, the platform layer (its widgets/ aside) and the PST store include no Qt GUI or
#     Widgets header, so they keep building and running without a display,
#   - every logging category is named olm.<subsystem>.<what> and shows warnings by default,
#   - command, look and control ids are named in their headers, never written as bare numbers.
# Exits non-zero and names each offence when a check fails.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0

echo "check-tree: formatting"
if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run --Werror; then
    echo "check-tree: run 'cmake --build <build dir> --target format' to format the files above"
    failed=1
fi

echo "check-tree: no GUI headers below the application"
qt_headers=$(qtpaths6 --query QT_INSTALL_HEADERS)
gui_headers=$( (ls "$qt_headers/QtGui" "$qt_headers/QtWidgets"; echo QtGui; echo QtWidgets) | sort -u)
# file:line:name of every <Q...> include of the headless code.
includes=$(git ls-files -- 'engine/*' 'platform/*' 'tools/writer/pst/*' | grep -E '\.(cpp|h)$' |
    grep -v '^platform/\(.*/\)\?widgets/' | xargs -r grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' |
    sed -E 's/^([^:]+:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*/\1:\2/' || true)
offences=$(awk -F: 'NR == FNR { gui[$0] = 1; next }
    { name = $3; sub(/^Qt(Gui|Widgets)\//, "", name) }
    gui[name] || $3 ~ /^Qt(Gui|Widgets)(\/|$)/ { print $0 ": a GUI header in code that must run without one" }' \
    <(echo "$gui_headers") <(echo "$includes"))
if [ -n "$offences" ]; then
    echo "$offences"
    failed=1
fi

echo "check-tree: logging categories"
while IFS= read -r hit; do
    if ! grep -qE 'Q_LOGGING_CATEGORY\([A-Za-z_]+, "olm\.[a-z]+\.[a-z]+", QtWarningMsg\)' <<<"$hit"; then
        echo "$hit: name it olm.<subsystem>.<what> and give it QtWarningMsg"
        failed=1
    fi
done < <(git grep -n 'Q_LOGGING_CATEGORY(' -- '*.cpp' '*.h' || true)

echo "check-tree: command, look and control ids come from their headers"
id_headers=(':!*/CommandIds.h' ':!*/ControlIds.h' ':!*/LookIds.h')
bare_ids='SetControlId\([^,]+, *[0-9]|Make[A-Za-z]*(<[^>]*>)?\([^,]+, *"[^"]*", *[0-9]|\bk[A-Za-z]*Id *= *[0-9]|\b3(28[3-9][0-9]|29[0-9][0-9])\b'
# kCell...Id names a grid column, not a window.
hits=$(git grep -nE "$bare_ids" -- app dialogs output platform res "${id_headers[@]}" | grep -v '\bkCell[A-Za-z]*Id\b' || true)
if [ -n "$hits" ]; then
    echo "$hits"
    echo "check-tree: name the ids above in CommandIds.h, ControlIds.h or LookIds.h"
    failed=1
fi

if [ "$failed" -ne 0 ]; then
    echo "check-tree: FAILED"
    exit 1
fi
echo "check-tree: all checks passed"
