#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package that scripts/package made: its name, version and dependencies, the files it
# holds (dpkg-deb -c), what lintian says of it, and those files themselves once unpacked.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
# runtime_packages: what the program loads at run time, which the package must bring;
# recommended_packages: what it uses when it is there.
source "$here/../../scripts/lib.sh"
require dpkg-deb:dpkg ldd:libc-bin lintian:lintian hardening-check:devscripts git:git

# The same session whoever runs the test: the package's times are compared with what date makes
# of the changelog's in the C locale's words and in UTC, as ar and dpkg-deb print them.
export LC_ALL=C.UTF-8 TZ=UTC
unset LANGUAGE

deb=${1:?usage: package_test.sh PACKAGE.deb}
version=$project_version
architecture=$(dpkg --print-architecture)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

reads() {
    dpkg-deb --info "$deb" >/dev/null
}

field() {
    dpkg-deb -f "$deb" "$1"
}

has_field() {
    [ "$(field "$1")" = "$2" ]
}

# depends_on PACKAGE: Depends names it, with a version from dpkg-shlibdeps when WITH_VERSION is set.
depends_on() {
    local name=$1 versioned=${2:-}
    local pattern="(^|, )${name//+/\\+}"
    if [ -n "$versioned" ]; then
        pattern+=" \\(>= [0-9][^)]*\\)"
    fi
    field Depends | grep -Eq "$pattern(,|\$)"
}

# recommends PACKAGE: Recommends names it, and Depends does not.
recommends() {
    field Recommends | grep -Eq "(^|, )$1(,|\$)" && ! field Depends | grep -Eq "(^|, )$1(,|\$)"
}

# Every entry of dpkg-deb -c lies under ./usr/ and belongs to root.
lists_only_usr_owned_by_root() {
    dpkg-deb -c "$deb" | awk '
        $2 != "root/root" { print "not root: " $0; bad = 1 }
        $6 !~ /^\.\/usr\// { print "outside /usr: " $0; bad = 1 }
        END { exit bad }'
}

# lists MODE PATH: dpkg-deb -c holds PATH as a file with that mode.
lists() {
    dpkg-deb -c "$deb" | awk -v mode="$1" -v path="$2" '$1 == mode && $6 == path { found = 1 } END { exit !found }'
}

# lintian, as a maintainer runs it: not as root (as nobody when the test is root), showing the
# informational tags too; any error or warning fails. It runs in a folder of its own that nobody
# may enter, wherever the checkout is: lintian stops in a current folder it cannot enter, such as
# a private clone's in root's home.
lintian_accepts() {
    local as=() report
    if [ "$(id -u)" -eq 0 ]; then
        as=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$scratch/lintian")
    fi
    mkdir -p "$scratch/lintian" && cp "$deb" "$scratch/lintian/" && chmod -R a+rwX "$scratch/lintian" \
        && chmod a+x "$scratch" || return 1
    report=$(cd "$scratch/lintian" && "${as[@]}" lintian --display-info --pedantic --fail-on error,warning \
        "$(basename "$deb")" 2>&1)
    local status=$?
    [ -z "$report" ] || sed 's/^/      lintian: /' <<<"$report"
    [ "$status" -eq 0 ]
}

# hardening-check finds the features dpkg-buildflags hardens a program with: PIE, the stack
# protector, RELRO and BIND_NOW. Of _FORTIFY_SOURCE it can only find the checked calls, and the
# program's memcpy and memmove are of sizes that no compiler knows, so "only unprotected functions
# found" is as good as it gets; the build's flags show _FORTIFY_SOURCE (compiled_with).
is_hardened() {
    local report
    report=$(hardening-check "$1" 2>&1)
    sed 's/^/      /' <<<"$report"
    local feature
    for feature in "Position Independent Executable" "Stack protected" "Read-only relocations" "Immediate binding"; do
        grep -qx " $feature: yes" <<<"$report" || return 1
    done
    grep -Eqx " Fortify Source functions: (yes|no, only unprotected functions found!)" <<<"$report"
}

# compiled_with FLAG: the release build the package was made from compiled the program with FLAG.
compiled_with() {
    awk -v flag="$1" '/^  FLAGS = / && index($0 " ", " " flag " ") { found = 1 } END { exit !found }' \
        "$(dirname "$deb")/build.ninja"
}

# scripts/package, run in two clones of the checkout's commit in folders of different names and
# depths, makes the same package byte for byte; when the checkout holds no change of its own, the
# package under test is that package too. Prints the packages' SHA-256 sums.
builds_reproducibly() {
    local commit clone packages=()
    commit=$(git -C "$project_root" rev-parse HEAD) || return 1
    for clone in "$scratch/reproducible/first" "$scratch/reproducible/second/clone"; do
        git clone -q "$project_root" "$clone" && git -C "$clone" checkout -q --detach "$commit" || return 1
        packages+=("$("$clone/scripts/package" 2>"$clone.log")") || { tail -n 20 "$clone.log"; return 1; }
    done
    sha256sum "${packages[@]}" | sed 's/^/      /'
    cmp "${packages[0]}" "${packages[1]}" || return 1
    if [ -z "$(git -C "$project_root" status --porcelain)" ]; then
        cmp "$deb" "${packages[0]}"
    fi
}

# Every entry of dpkg-deb -c, and of the package's own ar archive, has the time of the
# changelog's latest entry (SOURCE_DATE_EPOCH, as Debian's reproducible builds take it).
has_the_changelogs_times() {
    local epoch wanted
    epoch=$(dpkg-parsechangelog -l "$project_root/packaging/changelog" -STimestamp) || return 1
    wanted=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M')
    TZ=UTC dpkg-deb -c "$deb" | awk -v wanted="$wanted" '$4 " " $5 != wanted { print "      " $0; bad = 1 } END { exit bad }' \
        || return 1
    TZ=UTC ar tv "$deb" | awk -v wanted="$(TZ=UTC date -d "@$epoch" '+%b %e %H:%M %Y')" '
        { time = $4 " " $5 " " $6 " " $7; gsub(/  +/, " ", time); w = wanted; gsub(/  +/, " ", w)
          if (time != w) { print "      " $0; bad = 1 } } END { exit bad }'
}

links_all_its_libraries() {
    local report
    report=$(ldd "$1") || return 1
    ! grep -q 'not found' <<<"$report" || { grep 'not found' <<<"$report"; return 1; }
}

check "the package is named brevikon_${version}_${architecture}.deb" \
    test "$(basename "$deb")" = "brevikon_${version}_${architecture}.deb"
check "dpkg-deb reads the package" reads
check "Package: brevikon" has_field Package brevikon
check "Version: $version" has_field Version "$version"
check "Architecture: $architecture" has_field Architecture "$architecture"
check "it has a maintainer" test -n "$(field Maintainer)"
check "it has a description" test -n "$(field Description)"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
    check "dpkg-shlibdeps made it depend on $library" depends_on "$library" versioned
done
for runtime in "${runtime_packages[@]}"; do
    check "it depends on $runtime, which the program loads at run time" depends_on "$runtime"
done
for recommended in "${recommended_packages[@]}"; do
    check "it recommends $recommended, which the program uses when it is there" recommends "$recommended"
done
check "it recommends xdg-utils, which opens the page" recommends xdg-utils

check "everything it holds lies under /usr and belongs to root" lists_only_usr_owned_by_root
check "it holds ./usr/bin/brevikon, executable" lists -rwxr-xr-x ./usr/bin/brevikon
for document in ./usr/share/applications/org.example.brevikon.desktop \
    ./usr/share/icons/hicolor/scalable/apps/org.example.brevikon.svg ./usr/share/man/man1/brevikon.1.gz \
    ./usr/share/man/ru/man1/brevikon.1.gz ./usr/share/metainfo/org.example.brevikon.metainfo.xml ./usr/share/doc/brevikon/copyright \
    ./usr/share/doc/brevikon/changelog.gz; do
    check "it holds $document" lists -rw-r--r-- "$document"
done
check "lintian reports no error and no warning" lintian_accepts

if dpkg-deb -x "$deb" "$scratch/root"; then
    check_installed_tree "$scratch/root/usr" "$scratch"
    check "the packaged program is stripped" grep -q ', stripped' <(file -b "$scratch/root/usr/bin/brevikon")
    check "hardening-check finds the packaged program hardened" is_hardened "$scratch/root/usr/bin/brevikon"
    for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong "-ffile-prefix-map=$(cd "$(dirname "$deb")/../.." && pwd)=."; do
        check "the program was compiled with $flag, from dpkg-buildflags" compiled_with "$flag"
    done
    check "the packaged program names no folder it was built in" \
        bash -c '! grep -q -e "$1" -e /build/package "$2"' - "$project_root" "$scratch/root/usr/bin/brevikon"
    check "every library the packaged program needs is found" links_all_its_libraries "$scratch/root/usr/bin/brevikon"
else
    check "dpkg-deb -x unpacks the package" false
fi
check "every file time in the package is the changelog's latest entry's" has_the_changelogs_times
check "two builds from clones in two folders make the same package" builds_reproducibly
finish package
