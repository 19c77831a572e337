#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The version is the CMake project's alone: a copy of the sources whose packaging/changelog or
# AppStream metadata names another version does not configure, and says which file is wrong; the
# copy as it is configures.
set -uo pipefail
source "$(dirname "$0")/checks.sh"

source_dir=${1:?usage: version_test.sh SOURCE-FOLDER}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# configure_copy NAME SED-SCRIPT FILE: configures a copy of the sources, in the folder NAME, with
# FILE changed by SED-SCRIPT unless it is empty; CMake's output goes to NAME.log.
configure_copy() {
    local copy="$scratch/$1" file=$3
    mkdir -p "$copy"
    (cd "$source_dir" && tar --exclude=./build --exclude=./.git -cf - .) | tar -xf - -C "$copy" || return 1
    [ -z "$2" ] || sed -i "$2" "$copy/$file" || return 1
    cmake -S "$copy" -B "$copy/build" -G Ninja -DBUILD_TESTING=OFF -DBREVIKON_BENCH=OFF >"$copy.log" 2>&1
}

configures() {
    configure_copy as-is "" CMakeLists.txt || { tail -n 20 "$scratch/as-is.log"; return 1; }
}

# refuses NAME SED-SCRIPT FILE: the changed copy does not configure, and CMake's message (its
# lines joined) names FILE and the project's version.
refuses() {
    if configure_copy "$1" "$2" "$3"; then
        echo "      it configured"
        return 1
    fi
    tr -s ' \n' ' ' <"$scratch/$1.log" | grep -q "$3's latest .* not $project_version, the version of the project" \
        || { tail -n 20 "$scratch/$1.log"; return 1; }
}

check "the sources as they are configure" configures
check "a changelog whose latest entry names another version stops the configure" \
    refuses changelog "1s/^brevikon ([^)]*)/brevikon (9.9.9)/" packaging/changelog
check "metadata whose latest release names another version stops the configure" \
    refuses metainfo "0,/<release version=\"[^\"]*\"/s//<release version=\"9.9.9\"/" \
    packaging/org.example.brevikon.metainfo.xml
finish version
