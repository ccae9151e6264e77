#!/usr/bin/env bash
# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Zelvane needs to build, run and test; only the missing ones.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config clang-format qt6-base-dev qt6-qpa-plugins libgl-dev
    libpulse-dev librsvg2-bin
    # the translations: lupdate and lrelease (the .ts files to .qm), and Qt's own texts in the
    # user's language
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    # the look the fixed layout was drawn for
    fonts-liberation2
    # tests: a private desktop, sound server and the tools that look at them
    xvfb openbox x11-utils xdotool wmctrl xclip imagemagick dbus dbus-x11 at-spi2-core
    pulseaudio pulseaudio-utils python3 python3-numpy python3-pyatspi tzdata
    # the soak run: the program's X resources, and the plots of its memory and beats
    xrestop python3-matplotlib
    # the alarm files on the disks users keep them on: FAT and exFAT images, mounted by the
    # kernel or, where it has no driver, through FUSE
    dosfstools exfatprogs exfat-fuse fusefat fuse3
    # the wall clock moved under the program (daylight-saving days, a suspend)
    faketime
    # a Wayland session to run in: a headless compositor with XWayland, and Qt's Wayland
    # platform, which the program must pass over for XWayland
    weston xwayland qt6-wayland
    # a real notification service for the alerts' desktop notifications; the test's own service
    # runs on the D-Bus and GLib bindings
    dunst python3-dbus python3-gi
    # fuzzing: clang with libFuzzer and the sanitizer runtimes
    clang libclang-rt-dev
    # the Debian package and the checks of what it installs
    dpkg-dev desktop-file-utils appstream lintian
    # the licence of every file
    reuse
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
