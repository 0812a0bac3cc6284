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
          weston          # the end-to-end tests under Wayland (headless compositor)
          e2fsprogs       # the ext4 images of the direct I/O tests
          btrfs-progs     # the btrfs images of the direct I/O and drive share tests
          libsqlite3-dev  # the run history
          libudev-dev     # the model and bus of the drive behind each letter
          libpq-dev postgresql)  # the shared history store, and the server its tests start
# The Debian package, and the checkers of its launcher entry, metainfo, man pages and of itself.
packages+=(file dpkg-dev desktop-file-utils appstream man-db lintian)
for flag in "$@"; do
  case $flag in
    --bench) packages+=(fio) ;;
    --sanitizers) packages+=(clang-14 libclang-rt-14-dev llvm-14) ;;
  esac
done

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup.sh: dpkg-query not found: this script installs Debian packages with apt-get." >&2
  echo "setup.sh: on another system, install the equivalents of: ${packages[*]}" >&2
  exit 1
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    # Nothing was changed: say what is missing and how to get it.
    self=$0
    [[ $self == /* ]] || self=$PWD/${self#./}
    {
      echo "setup.sh: these Debian packages are missing: ${missing[*]}"
      echo "setup.sh: installing them needs root, and sudo is not installed. Either run"
      echo "    su -c 'bash $self${*:+ $*}'"
      echo "  or have someone with root run"
      echo "    apt-get install --no-install-recommends ${missing[*]}"
      echo "  and then run this command again."
    } >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
if ! "${sudo_cmd[@]}" apt-get update -qq ||
   ! DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "setup.sh: apt-get could not install: ${missing[*]} (its reason is above)" >&2
  exit 1
fi
