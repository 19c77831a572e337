# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the scripts: where the project is, and installing the Debian packages it needs.

project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The packages every build needs.
build_packages=(cmake ninja-build g++ qt6-base-dev)
# What the program loads at run time, which building it does not bring: the Qt platform plugins,
# the Liberation fonts its windows are designed for and Qt's SVG icon engine, which draws its icon.
# The Debian package depends on the same (BREVIKON_RUNTIME_PACKAGES in packaging/CMakeLists.txt).
runtime_packages=(qt6-qpa-plugins fonts-liberation libqt6svg6)
# What it uses when it is there: Qt's Russian translations, without which Qt's own texts (its
# error texts, a text box's menu, the help's headings) stay English. The package recommends them
# (BREVIKON_RECOMMENDED_PACKAGES), and the tests check those texts in Russian.
recommended_packages=(qt6-translations-l10n)
# The screen reader test: a virtual X display, a D-Bus session bus, the AT-SPI bus and the
# system's AT-SPI bindings for Python, through which it reads the windows.
screen_reader_packages=(xvfb xauth dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0)
# The fuzz preset's compiler and its libFuzzer and sanitizer runtimes.
fuzz_packages=(clang libclang-rt-dev)

# Installs those of the named Debian packages that are missing.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing ${missing[*]} ..."
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Generates the named locale (such as ru_RU.UTF-8) when the machine lacks it, so that the C
# library's texts can be tested in that language.
ensure_locale() {
    local wanted=${1,,}
    wanted=${wanted/utf-8/utf8}
    locale -a | grep -qxi "$wanted" && return 0
    ensure_packages locales
    echo "Generating the locale $1 ..."
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" localedef -i "${1%%.*}" -f "${1#*.}" "$1"
}
