#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install of the build folder BUILD into a scratch prefix: the program in bin/, its menu
# entry in share/applications/ and its icon in share/icons/, as the desktop expects them, its
# manual page, its AppStream metadata, and its copyright and changelog in share/doc/brevikon/.
set -uo pipefail
source "$(dirname "$0")/checks.sh"

build=${1:?usage: install_test.sh BUILD-FOLDER}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    echo "cmake --install failed"
    exit 1
fi
check_installed_tree "$scratch/prefix" "$scratch"
finish install
