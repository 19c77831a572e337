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
# error texts, a text box's menu, the help's headings) stay English, and xdg-utils, whose xdg-open
# opens the page ("HTML"). The package recommends them (BREVIKON_RECOMMENDED_PACKAGES), and the
# tests check Qt's texts in Russian.
recommended_packages=(qt6-translations-l10n xdg-utils)
# The screen reader tests: a virtual X display, a D-Bus session bus, the AT-SPI bus and the
# system's AT-SPI bindings for Python, through which one reads the windows; the window manager
# openbox, xdotool, which presses the keys, speech-dispatcher and the screen reader Orca, whose
# words the other compares.
screen_reader_packages=(xvfb xauth dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 openbox xdotool
    speech-dispatcher orca)
# The window class test: a virtual X display and xprop, which reads a window's class.
window_class_packages=(xvfb x11-utils)
# The sync test: two real Syncthing instances on the loopback address keep the history's folder in
# step between two "computers".
sync_packages=(syncthing)
# The fuzz preset's compiler and its libFuzzer and sanitizer runtimes.
fuzz_packages=(clang libclang-rt-dev)

# How long an install waits for another program's hold on the package manager (an unattended
# upgrade, apt-get in another terminal) before it gives up.
apt_lock_wait_seconds=300

# Runs the command as root: at once for root, through sudo where it is installed. Otherwise it
# says in one line what to run as root, and fails: a Debian system set up with a root password
# has no sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "sudo is not installed: run as root (su -) $*, then run this again." >&2
        return 1
    fi
}

# Whether as_root can run a command without saying what to run instead.
can_be_root() {
    [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null
}

# Runs apt-get with the arguments given, showing its output. While another program holds the
# package manager's lock, it says so and tries again every 5 seconds, up to apt_lock_wait_seconds:
# apt-get itself waits for dpkg's lock (DPkg::Lock::Timeout) but not for that of its lists.
apt_get_waiting_for_lock() {
    local log status waited=0
    log=$(mktemp)
    while true; do
        # The exit status goes through a file, past the pipe and the callers' errexit.
        { as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$apt_lock_wait_seconds" "$@" \
              2>&1 && echo 0 >"$log.status" || echo $? >"$log.status"; } | tee "$log"
        status=$(cat "$log.status")
        if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock' "$log" || [ "$waited" -ge "$apt_lock_wait_seconds" ]; then
            break
        fi
        [ "$waited" -gt 0 ] || echo "Another program holds the package manager's lock: waiting up to $apt_lock_wait_seconds s for it ..."
        sleep 5
        waited=$((waited + 5))
    done
    rm -f "$log" "$log.status"
    return "$status"
}

# Installs those of the named Debian packages that are missing, showing what it installs and how
# far it is.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if ! can_be_root; then
        echo "Brevikon needs the Debian packages ${missing[*]}; sudo is not installed: run as root (su -) apt-get install ${missing[*]}, then run this again." >&2
        return 1
    fi
    echo "Installing ${missing[*]} and what they need ..."
    echo "Reading the package lists ..."
    apt_get_waiting_for_lock update -qq || return 1
    apt_get_waiting_for_lock install -y --no-install-recommends -o Dpkg::Progress=1 "${missing[@]}"
}

# Generates the named locale (such as ru_RU.UTF-8) when the machine lacks it, so that the C
# library's texts can be tested in that language.
ensure_locale() {
    local wanted=${1,,}
    wanted=${wanted/utf-8/utf8}
    locale -a | grep -qxi "$wanted" && return 0
    ensure_packages locales
    echo "Generating the locale $1 ..."
    as_root localedef -i "${1%%.*}" -f "${1#*.}" "$1"
}
