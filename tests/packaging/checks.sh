# SPDX-License-Identifier: GPL-3.0-or-later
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
require desktop-file-validate:desktop-file-utils rsvg-convert:librsvg2-bin file:file man:man-db \
    appstreamcli:appstream

# The version the project declares, which the package, its changelog and its metadata carry.
project_version=$(sed -n 's/^project(brevikon VERSION \([0-9.]*\).*/\1/p' \
    "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")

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

# man reads the page as lintian has it read, without a single warning.
man_accepts() {
    local report
    report=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null) || { echo "$report"; return 1; }
    [ -z "$report" ] || { echo "$report"; return 1; }
}

# man_lists PAGE SECTION ENTRY: the page, as man shows it, starts a line of SECTION with ENTRY at
# the section's indent, as FILES and ENVIRONMENT show the names they describe (a short name has
# its description on the same line).
man_lists() {
    LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$1" 2>/dev/null | awk -v section="$2" -v entry="$3" '
        /^[^ ]/ { inside = ($0 == section); next }
        inside && /^       [^ ]/ && index(substr($0, 8) " ", entry " ") == 1 { found = 1 }
        END { exit !found }'
}

# The options a manual page lists in its section SECTION, one a line, as man shows them.
options_of() {
    LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$1" 2>/dev/null | awk -v section="$2" '
        /^[^ ]/ { inside = ($0 == section); next }
        inside && /^       -/ { print substr($0, 8) }'
}

# same_options ENGLISH RUSSIAN: the Russian manual page lists the options the English one does.
same_options() {
    local english russian
    english=$(options_of "$1" OPTIONS)
    russian=$(options_of "$2" ПАРАМЕТРЫ)
    [ -n "$english" ] && [ "$english" = "$russian" ] || { diff <(echo "$english") <(echo "$russian"); return 1; }
}

# appstreamcli validate or validate-tree: no error and no warning (infos and pedantic notes are
# shown but allowed).
appstream_accepts() {
    local report
    report=$(appstreamcli "$@" --no-net --pedantic 2>&1) || { echo "$report"; return 1; }
}

# The file is gzip -9n: the best compression, and no name or time stamp that would make two
# builds differ.
is_reproducible_gzip() {
    local kind
    kind=$(file -b "$1")
    [[ $kind == "gzip compressed data, max compression,"* ]] || { echo "$1: $kind"; return 1; }
}

# A paragraph of the copyright file has "Files: *" and "License: GPL-3+".
puts_all_files_under_gpl3() {
    awk 'BEGIN { RS = "" }
        { files = license = 0
          n = split($0, line, "\n")
          for (i = 1; i <= n; i++) {
              if (line[i] == "Files: *") files = 1
              if (line[i] == "License: GPL-3+") license = 1
          }
          if (files && license) found = 1 }
        END { exit !found }' "$1"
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

# check_installed_tree PREFIX SCRATCH: the program, its menu entry, its icon and its documents
# under PREFIX.
check_installed_tree() {
    local prefix=$1 scratch=$2
    local entry="$prefix/share/applications/org.example.brevikon.desktop"
    local manual="$prefix/share/man/man1/brevikon.1.gz"
    local russian_manual="$prefix/share/man/ru/man1/brevikon.1.gz"
    local metainfo="$prefix/share/metainfo/org.example.brevikon.metainfo.xml"
    local docs="$prefix/share/doc/brevikon"
    check "the tree holds the program, its entry, icon, manual pages, metadata, copyright and changelog, and nothing else" \
        holds_exactly "$prefix" bin/brevikon share/applications/org.example.brevikon.desktop \
        share/icons/hicolor/scalable/apps/org.example.brevikon.svg share/man/man1/brevikon.1.gz \
        share/man/ru/man1/brevikon.1.gz share/metainfo/org.example.brevikon.metainfo.xml share/doc/brevikon/copyright \
        share/doc/brevikon/changelog.gz
    check "bin/brevikon is an executable program" is_elf_executable "$prefix/bin/brevikon"
    check "desktop-file-validate accepts the menu entry" validates "$entry"
    check "the entry is an application" has_value "$entry" Type Application
    check "the entry is named Brevikon" has_value "$entry" Name Brevikon
    check "the entry has a comment" has_some_value "$entry" Comment
    check "the entry starts brevikon, without arguments" has_value "$entry" Exec brevikon
    check "the program it starts is installed in bin/" \
        is_elf_executable "$prefix/bin/$(desktop_value "$entry" Exec)"
    check "the entry's icon is named after the AppStream id" has_value "$entry" Icon org.example.brevikon
    check "the icon it names is installed in the hicolor theme" \
        test -f "$prefix/share/icons/hicolor/scalable/apps/$(desktop_value "$entry" Icon).svg"
    check "the entry is in the Office menu" has_value "$entry" Categories 'Office;'
    check "the entry names the windows' class, brevikon, for the task bar" has_value "$entry" StartupWMClass brevikon
    check "the program starts without a terminal" has_value "$entry" Terminal false
    check "the icon is an SVG document" \
        grep -q '<svg[ >]' "$prefix/share/icons/hicolor/scalable/apps/org.example.brevikon.svg"
    check "the icon renders at 48 x 48" \
        renders "$prefix/share/icons/hicolor/scalable/apps/org.example.brevikon.svg" "$scratch/icon.png"

    check "man reads the manual page without a warning" man_accepts "$manual"
    local listed
    for listed in "NAME:brevikon - history of the reading of six books, published as a web page" \
        OPTIONS:--summary OPTIONS:--export-csv "OPTIONS:-h, --help" "OPTIONS:-v, --version" \
        FILES:History.ini FILES:History.ini.bak FILES:books.html \
        ENVIRONMENT:LANG ENVIRONMENT:LC_ALL ENVIRONMENT:LC_TIME ENVIRONMENT:LANGUAGE ENVIRONMENT:LC_NUMERIC \
        ENVIRONMENT:LC_MESSAGES; do
        check "the manual page's ${listed%%:*} has \"${listed#*:}\"" man_lists "$manual" "${listed%%:*}" "${listed#*:}"
    done
    check "the manual page is gzip -9n" is_reproducible_gzip "$manual"
    check "man reads the Russian manual page without a warning" man_accepts "$russian_manual"
    check "the Russian manual page lists the options the English one does" \
        same_options "$manual" "$russian_manual"
    check "the Russian manual page is gzip -9n" is_reproducible_gzip "$russian_manual"

    check "appstreamcli validate accepts the metadata" appstream_accepts validate "$metainfo"
    check "appstreamcli validate-tree finds the menu entry the metadata launches" \
        appstream_accepts validate-tree "$prefix"
    check "the metadata's id is org.example.brevikon" grep -q '<id>org.example.brevikon</id>' "$metainfo"
    check "the metadata launches the menu entry named after its id" \
        grep -q '<launchable type="desktop-id">org.example.brevikon.desktop</launchable>' "$metainfo"
    check "the metadata's icon is the icon named after its id" \
        grep -q '<icon type="stock">org.example.brevikon</icon>' "$metainfo"
    check "the metadata gives the project's licence as GPL-3.0-or-later" \
        grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo"
    check "the metadata's latest release is $project_version" \
        test "$(grep -o -m 1 '<release version="[^"]*"' "$metainfo")" = "<release version=\"$project_version\""

    check "the copyright file is in Debian's machine-readable format" \
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$docs/copyright"
    check "the copyright file puts every file under GPL-3+" puts_all_files_under_gpl3 "$docs/copyright"
    check "the copyright file refers to Debian's copy of the GPL 3" \
        grep -q '"/usr/share/common-licenses/GPL-3"' "$docs/copyright"
    check "the changelog's latest entry is brevikon $project_version" \
        test "$(gzip -dc "$docs/changelog.gz" | head -n 1 | cut -d ' ' -f 1-2)" = "brevikon ($project_version)"
    check "the changelog is gzip -9n" is_reproducible_gzip "$docs/changelog.gz"
}
