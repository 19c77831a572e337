# Shared by the install and package tests: a tally of named checks, and the checks of an
# installed tree (a prefix such as /usr) that both make.

passed=0
failed=0

# check DESCRIPTION COMMAND...: runs the command and counts its outcome.
check() {
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok    $what"
    else
        failed=$((failed + 1))
        echo "FAIL  $what"
    fi
}

# Stops the test at once when a program it needs is missing, naming the Debian package.
require() {
    local program package missing=0
    for program in "$@"; do
        package=${program#*:}
        program=${program%%:*}
        if ! command -v "$program" >/dev/null; then
            echo "$program is missing: install the Debian package $package (scripts/test does)"
            missing=1
        fi
    done
    [ "$missing" -eq 0 ] || exit 1
}
require desktop-file-validate:desktop-file-utils rsvg-convert:librsvg2-bin file:file

# Ends the test with the tally; fails when a check failed.
finish() {
    echo "$1: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

# The value of KEY in the [Desktop Entry] group of the desktop entry FILE.
desktop_value() {
    awk -v key="$2" '
        /^\[/ { group = $0; next }
        group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$1"
}

# has_value FILE KEY VALUE
has_value() {
    [ "$(desktop_value "$1" "$2")" = "$3" ]
}

has_some_value() {
    [ -n "$(desktop_value "$1" "$2")" ]
}

is_elf_executable() {
    [ -f "$1" ] && [ -x "$1" ] && [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]
}

# desktop-file-validate accepts the entry without a single error, warning or hint.
validates() {
    local report
    report=$(desktop-file-validate "$1" 2>&1) || { echo "$report"; return 1; }
    [ -z "$report" ] || { echo "$report"; return 1; }
}

# The SVG renders, as a desktop would draw it in its menu, to a 48 x 48 picture.
renders() {
    local png=$2
    rsvg-convert --width 48 --height 48 --format png --output "$png" "$1" \
        && [ "$(file -b "$png" | grep -o '48 x 48')" = '48 x 48' ]
}

# Exactly these files, and nothing else, lie in the tree.
holds_exactly() {
    local root=$1
    shift
    local expected actual
    expected=$(printf '%s\n' "$@" | sort)
    actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
    [ "$expected" = "$actual" ] || { diff <(echo "$expected") <(echo "$actual"); return 1; }
}

# check_installed_tree PREFIX SCRATCH: the program, its menu entry and its icon under PREFIX.
check_installed_tree() {
    local prefix=$1 scratch=$2
    local entry="$prefix/share/applications/brevikon.desktop"
    check "bin/, share/applications/ and share/icons/ hold the program, its entry and its icon, and nothing else" \
        holds_exactly "$prefix" bin/brevikon share/applications/brevikon.desktop \
        share/icons/hicolor/scalable/apps/brevikon.svg
    check "bin/brevikon is an executable program" is_elf_executable "$prefix/bin/brevikon"
    check "desktop-file-validate accepts the menu entry" validates "$entry"
    check "the entry is an application" has_value "$entry" Type Application
    check "the entry is named Brevikon" has_value "$entry" Name Brevikon
    check "the entry has a comment" has_some_value "$entry" Comment
    check "the entry starts brevikon, without arguments" has_value "$entry" Exec brevikon
    check "the program it starts is installed in bin/" \
        is_elf_executable "$prefix/bin/$(desktop_value "$entry" Exec)"
    check "the entry's icon is brevikon" has_value "$entry" Icon brevikon
    check "the icon it names is installed in the hicolor theme" \
        test -f "$prefix/share/icons/hicolor/scalable/apps/$(desktop_value "$entry" Icon).svg"
    check "the entry is in the Office menu" has_value "$entry" Categories 'Office;'
    check "the program starts without a terminal" has_value "$entry" Terminal false
    check "the icon is an SVG document" \
        grep -q '<svg[ >]' "$prefix/share/icons/hicolor/scalable/apps/brevikon.svg"
    check "the icon renders at 48 x 48" \
        renders "$prefix/share/icons/hicolor/scalable/apps/brevikon.svg" "$scratch/icon.png"
}
