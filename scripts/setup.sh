#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Usage: scripts/setup.sh [--bench] [--sanitizers]
#   --bench       adds fio for the benchmark scripts
#   --sanitizers  adds clang, its sanitizer and libFuzzer runtimes and the
#                 symbolizer (scripts/test-sanitizers.sh)
set -euo pipefail

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev liburing-dev
          libgtk-3-dev libwebkit2gtk-4.1-dev
          xvfb xauth dbus at-spi2-core python3 python3-pyatspi gir1.2-atspi-2.0
          imagemagick x11-apps xdotool fonts-dejavu-core libfuse3-dev fuse3
          fonts-noto-cjk  # Japanese, Chinese and Korean menus in the screenshots
          xdg-utils       # Help opens the manual with the desktop's program
          xclip           # the end-to-end test reads the copied report
          e2fsprogs)      # the ext4 images of the direct I/O tests
# The Debian package, and the checkers of its launcher entry, metainfo and man pages.
packages+=(file dpkg-dev desktop-file-utils appstream man-db)
for flag in "$@"; do
  case $flag in
    --bench) packages+=(fio) ;;
    --sanitizers) packages+=(clang-14 libclang-rt-14-dev llvm-14) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
