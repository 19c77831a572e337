#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The task bar puts the program's windows under its menu entry on X by their class: the main
# window, shown on a virtual X display, carries in WM_CLASS the class that the menu entry names in
# StartupWMClass, also when the program is started by another name (a link to it). The display
# and the program are this test's own, each waited for a bounded while and stopped by its id.
#   window_class_test.sh PROGRAM DESKTOP-ENTRY
set -uo pipefail
program=$(realpath "${1:?usage: window_class_test.sh PROGRAM DESKTOP-ENTRY}")
entry=${2:?usage: window_class_test.sh PROGRAM DESKTOP-ENTRY}
for needed in Xvfb:xvfb xprop:x11-utils; do
    command -v "${needed%%:*}" >/dev/null \
        || { echo "${needed%%:*} is missing: install the Debian package ${needed#*:} (scripts/test does)"; exit 1; }
done

scratch=$(mktemp -d)
started=()
stop() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$scratch"
}
trap stop EXIT

# waits_for COMMAND...: runs the command every tenth of a second until it succeeds, for 30 seconds
# at the most.
waits_for() {
    local tries
    for tries in $(seq 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# The value of KEY in the desktop entry's [Desktop Entry] group.
entry_value() {
    awk -v key="$1" '
        /^\[/ { group = $0; next }
        group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$entry"
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
started+=($!)
waits_for test -s "$scratch/display" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$scratch/display")

ln -s "$program" "$scratch/another-name"
mkdir "$scratch/folder"
(cd "$scratch/folder" && exec env QT_QPA_PLATFORM=xcb "$scratch/another-name" >"$scratch/program.log" 2>&1) &
started+=($!)
# The main window's title is "History".
if ! waits_for xprop -name History WM_CLASS >"$scratch/class" 2>/dev/null; then
    cat "$scratch/program.log"
    echo "FAIL  the main window did not show on the virtual display"
    exit 1
fi

# WM_CLASS(STRING) = "instance", "class"
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' "$scratch/class")
wanted=$(entry_value StartupWMClass)
echo "      the window's $(cat "$scratch/class"); the entry's StartupWMClass=$wanted"
if [ -z "$class" ] || [ "$class" != "$wanted" ]; then
    echo "FAIL  the main window's class is the menu entry's StartupWMClass"
    exit 1
fi
echo "ok    the main window's class is the menu entry's StartupWMClass"
