#!/usr/bin/env bash
# SPDX-FileCopyrightText: the Zelvane authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, checks the desktop entry and the metainfo it installs, installs it
# into this machine and starts the installed /usr/bin/zelvane once on a private desktop. Any
# failure fails the run. Prints the package's size and the start-up time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
dir=build-package
app_id=org.example.zelvane

echo "== package"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVANE_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$dir" -j"${JOBS:-$(nproc)}"
rm -f "$dir"/zelvane_*.deb
(cd "$dir" && cpack)
deb=$(ls "$dir"/zelvane_*.deb)
dpkg-deb --field "$deb" Package Version Depends Recommends Installed-Size

echo "== lintian"
# Every finding fails the run, down to the pedantic and informational ones.
lintian --pedantic --info --tag-display-limit 0 --fail-on error,warning,info,pedantic "$deb"

echo "== install"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --reinstall "./$deb"

echo "== installed desktop entry and metainfo"
desktop-file-validate "/usr/share/applications/$app_id.desktop"
# Down to the pedantic hints, each of which fails the run too.
findings=$(appstreamcli validate --no-net --pedantic "/usr/share/metainfo/$app_id.metainfo.xml")
echo "$findings"
if grep -q '^[EWIP]:' <<<"$findings"; then
    echo "appstreamcli validate reports findings" >&2
    exit 1
fi
# The package's own tree: the metainfo's launchable names a desktop entry the package ships.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
appstreamcli validate-tree --no-net --strict "$tree/usr"

echo "== installed program"
PYTHONPATH=tests/e2e PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 tests/install/test_installed.py --binary /usr/bin/zelvane
