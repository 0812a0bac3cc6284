#!/usr/bin/env bash
# Builds the Debian package veskquarrim_<version>_<arch>.deb into build/ (or
# $VQX_BUILD_DIR) and prints its path on the last line.
# Install it with: sudo apt-get install ./build/veskquarrim_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build=${VQX_BUILD_DIR:-build}
rm -f "$build"/veskquarrim_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/veskquarrim_*.deb)
[[ -f ${debs[0]} ]] || { echo "package.sh: cpack made no package" >&2; exit 1; }
echo "${debs[0]}"
