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
require dpkg-deb:dpkg ldd:libc-bin lintian:lintian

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
# informational tags too; any error or warning fails.
lintian_accepts() {
    local as=() report
    if [ "$(id -u)" -eq 0 ]; then
        mkdir -p "$scratch/lintian" && cp "$deb" "$scratch/lintian/" && chmod -R a+rwX "$scratch/lintian" \
            && chmod a+x "$scratch" || return 1
        as=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$scratch/lintian")
    fi
    report=$("${as[@]}" lintian --display-info --pedantic --fail-on error,warning \
        "$scratch/lintian/$(basename "$deb")" 2>&1)
    local status=$?
    [ -z "$report" ] || sed 's/^/      lintian: /' <<<"$report"
    [ "$status" -eq 0 ]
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
    check "every library the packaged program needs is found" links_all_its_libraries "$scratch/root/usr/bin/brevikon"
else
    check "dpkg-deb -x unpacks the package" false
fi
finish package
