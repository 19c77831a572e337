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

# lintian_accepts PACKAGE: lintian, as a maintainer runs it: not as root (as nobody when the
# test is root), showing the informational tags too; any error or warning fails. It runs in a
# folder of its own that everybody may enter, wherever the package is: lintian stops in a current
# folder it cannot enter, such as a private clone's in root's home.
lintian_accepts() {
    local package=$1 as=() report
    local folder
    folder=$(mktemp -d "$scratch/lintian.XXXXXX") || return 1
    if [ "$(id -u)" -eq 0 ]; then
        as=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$folder")
    fi
    cp "$package" "$folder/" && chmod -R a+rwX "$folder" && chmod a+x "$scratch" || return 1
    report=$(cd "$folder" && "${as[@]}" lintian --display-info --pedantic --fail-on error,warning \
        "$(basename "$package")" 2>&1)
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

# The flag kind $1 (CPPFLAGS, CXXFLAGS, LDFLAGS) as dpkg-buildflags gives it in the source folder
# of the build the package was made from, with the hardening the build asks for.
debian_flags() {
    (cd "$(dirname "$deb")/../.." && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1")
}

# The compile and link lines of that build (its build.ninja) have dpkg-buildflags' flags and no
# others of their kind: each compile line starts with its CPPFLAGS and CXXFLAGS, and has no other
# optimisation, debugging, hardening or NDEBUG option after them (as a build type's flags would
# be); each link line's flags are its LDFLAGS.
compiles_with_debian_flags_alone() {
    local compile link
    compile="$(debian_flags CPPFLAGS) $(debian_flags CXXFLAGS)" && link=$(debian_flags LDFLAGS) || return 1
    awk -v compile="$compile" -v link="$link" '
        function wrong(why) { print "      " why ": " $0; bad = 1 }
        /^  FLAGS = / {
            lines++
            flags = substr($0, 11)
            if (index(flags " ", compile " ") != 1) { wrong("not dpkg-buildflags first"); next }
            n = split(substr(flags, length(compile) + 1), rest, " ")
            for (i = 1; i <= n; i++)
                if (rest[i] ~ /^-(O|g|DNDEBUG$|D_FORTIFY_SOURCE|fstack-protector|ffile-prefix-map)/) wrong("also " rest[i])
        }
        /^  DEFINES = / && / -DNDEBUG( |$)/ { wrong("NDEBUG") }
        /^  LINK_FLAGS = / && substr($0, 16) != link { wrong("not dpkg-buildflags LDFLAGS") }
        END { if (!lines) print "      no compile line"; exit bad || !lines }' "$(dirname "$deb")/build.ninja"
}

# The packages that scripts/package made in two clones of the checkout's commit, in folders of
# different names and depths, cloned and built under the umasks 077 and 022.
reproduced=()
build_in_two_clones() {
    local commit clone mask
    commit=$(git -C "$project_root" rev-parse HEAD) || return 1
    for clone in "077:$scratch/reproducible/first" "022:$scratch/reproducible/second/clone"; do
        mask=${clone%%:*}
        clone=${clone#*:}
        reproduced+=("$(umask "$mask" && git clone -q "$project_root" "$clone" \
            && git -C "$clone" checkout -q --detach "$commit" && "$clone/scripts/package" 2>"$clone.log")") \
            || { tail -n 20 "$clone.log"; return 1; }
        echo "      umask $mask: $(sha256sum "${reproduced[-1]}")"
    done
}

# The two clones' packages are the same byte for byte, whatever the folder and the umask; when
# the checkout holds no change of its own, the package under test is that package too.
builds_reproducibly() {
    [ ${#reproduced[@]} -eq 2 ] || return 1
    if ! cmp "${reproduced[0]}" "${reproduced[1]}"; then
        diff <(dpkg-deb -c "${reproduced[0]}"; ar tv "${reproduced[0]}") \
            <(dpkg-deb -c "${reproduced[1]}"; ar tv "${reproduced[1]}") | sed 's/^/      /'
        return 1
    fi
    if [ -z "$(git -C "$project_root" status --porcelain)" ]; then
        cmp "$deb" "${reproduced[0]}"
    fi
}

# Every folder of the package is 0755, every file 0644 but the program, and so is every member
# of its own ar archive.
has_standard_modes() {
    dpkg-deb -c "$1" | awk '
        $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "      " $0; bad = 1 }
        $1 ~ /^-/ && $1 != "-rw-r--r--" && $6 != "./usr/bin/brevikon" { print "      " $0; bad = 1 }
        END { exit bad }' || return 1
    ar tv "$1" | awk '$1 != "rw-r--r--" { print "      " $0; bad = 1 } END { exit bad }'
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
check "lintian reports no error and no warning" lintian_accepts "$deb"
check "its folders are 0755, its files 0644 but the program 0755, and its ar members 0644" has_standard_modes "$deb"

if dpkg-deb -x "$deb" "$scratch/root"; then
    check_installed_tree "$scratch/root/usr" "$scratch"
    check "the packaged program is stripped" grep -q ', stripped' <(file -b "$scratch/root/usr/bin/brevikon")
    check "hardening-check finds the packaged program hardened" is_hardened "$scratch/root/usr/bin/brevikon"
    for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong "-ffile-prefix-map=$(cd "$(dirname "$deb")/../.." && pwd)=."; do
        check "the program was compiled with $flag, from dpkg-buildflags" compiled_with "$flag"
    done
    check "the build compiled and linked with dpkg-buildflags' flags and no others of their kind" \
        compiles_with_debian_flags_alone
    check "the packaged program names no folder it was built in" \
        bash -c '! grep -q -e "$1" -e /build/package "$2"' - "$project_root" "$scratch/root/usr/bin/brevikon"
    check "every library the packaged program needs is found" links_all_its_libraries "$scratch/root/usr/bin/brevikon"
else
    check "dpkg-deb -x unpacks the package" false
fi
check "every file time in the package is the changelog's latest entry's" has_the_changelogs_times
check "scripts/package makes a package in two clones, under the umasks 077 and 022" build_in_two_clones
for built in "${reproduced[@]}"; do
    check "lintian reports no error and no warning of the clone's package $built" lintian_accepts "$built"
done
check "the two clones' packages, of two folders and two umasks, are the same byte for byte" builds_reproducibly
finish package
