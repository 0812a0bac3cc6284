#!/usr/bin/env bash
# Checks the Debian package on this machine: builds the .deb, has lintian
# check it, installs it with apt-get, runs the installed /usr/bin/vqx-cli (drive list, a short sequential
# run) and /usr/bin/vqx under its own X server, then removes the package again
# and checks that nothing of it is left, also when a check fails.
# It changes the machine's /usr, so CI runs it after every other test; it
# refuses to run where veskquarrim is installed already, so that it never
# removes a package it did not install itself.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
PACKAGE=veskquarrim

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
fail() {
  echo "test-package.sh: FAILED: $*" >&2
  exit 1
}

if installed "$PACKAGE"; then
  echo "test-package.sh: $PACKAGE is installed on this machine already; remove it first" >&2
  exit 1
fi

deb=$(bash scripts/package.sh | tail -n 1)
deb=$(realpath "$deb")
echo "package: $deb"
work=$(mktemp -d /tmp/vqx-package-XXXXXX)
# Every file and folder the package holds, as absolute paths.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^$' \
  >"$work/contents"
dpkg-query -W -f='${Package}\n' | sort >"$work/before"

remove() {
  local status=$?
  trap - EXIT
  if installed "$PACKAGE"; then
    "${sudo_cmd[@]}" apt-get purge -y -qq "$PACKAGE" >/dev/null || status=1
  fi
  # What the install pulled in besides the package goes as well.
  dpkg-query -W -f='${Package}\n' | sort >"$work/after"
  mapfile -t pulled < <(comm -13 "$work/before" "$work/after")
  if ((${#pulled[@]})); then
    "${sudo_cmd[@]}" apt-get purge -y -qq "${pulled[@]}" >/dev/null || status=1
  fi
  if installed "$PACKAGE"; then
    echo "test-package.sh: FAILED: $PACKAGE is still installed" >&2
    status=1
  fi
  local left=()
  while read -r path; do
    # Shared folders (/usr/share/man/man1, ...) stay; the package's own files
    # and its own folder must not.
    if [[ -e $path && ( ! -d $path || $path == /usr/share/veskquarrim* ) ]]; then
      left+=("$path")
    fi
  done <"$work/contents"
  if ((${#left[@]})); then
    echo "test-package.sh: FAILED: left behind after removal: ${left[*]}" >&2
    status=1
  elif ((status == 0)); then
    echo "removed: $PACKAGE purged, none of its $(wc -l <"$work/contents") paths left"
  fi
  rm -rf "$work"
  exit "$status"
}
trap remove EXIT

# Debian's own checks of the package: any error or warning fails. The
# informational tags (I:) that stay, and why:
#   package-contains-documentation-outside-usr-share-doc, for the window's
#     pages (VqxResource/dialog/*.html), which are its user interface, not
#     documentation, and for the manuals (manual/manual-*.html), which Help
#     opens from /usr/share/veskquarrim/manual beside the resources, where the
#     program finds them from its own location.
command -v lintian >/dev/null 2>&1 || fail "lintian is not installed (scripts/setup.sh installs it)"
lintian --info --display-info --fail-on error,warning "$deb" >"$work/lintian" 2>&1 ||
  fail "lintian: $(cat "$work/lintian")"
echo "lintian: no errors or warnings; info: $(grep -oE '^I: [^ ]+ [^ ]+' "$work/lintian" | cut -d' ' -f3 |
  sort | uniq -c | awk '{ printf "%s%s x%s", sep, $2, $1; sep = ", " }')"

if ! "${sudo_cmd[@]}" apt-get install -y -qq "$deb" >"$work/apt" 2>&1; then
  # A machine without package lists cannot resolve dependencies it lacks.
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq "$deb" >"$work/apt" 2>&1 || fail "apt-get install: $(cat "$work/apt")"
fi
installed "$PACKAGE" || fail "apt-get did not install $PACKAGE"
depends=$(dpkg-query -W -f='${Depends}' "$PACKAGE")
for library in libgtk-3-0 libwebkit2gtk-4.1-0 liburing2 libstdc++6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
echo "installed: Depends: $depends"

# vqx-cli from /usr/bin, started from / so that nothing beside a build helps.
cd /
drives=$(/usr/bin/vqx-cli --list-drives) || fail "vqx-cli --list-drives ended with $?"
grep -qE $'^[A-Z]:\t' <<<"$drives" || fail "no drive listed: $drives"
echo "vqx-cli --list-drives: $(wc -l <<<"$drives") drives"
mkdir "$work/scratch"
/usr/bin/vqx-cli --test seq --size 16 --passes 1 --pass-ms 300 --dir "$work/scratch" \
  >"$work/out" 2>"$work/err" || fail "vqx-cli seq run: $(cat "$work/err")"
grep -q "^Sequential 1MiB" "$work/out" || fail "no sequential result: $(cat "$work/out")"
[[ -z $(ls -A "$work/scratch") ]] || fail "the run left $(ls -A "$work/scratch") behind"
echo "vqx-cli seq run: $(grep "^Sequential 1MiB" "$work/out" | tr -s ' ')"

# man finds the pages, unless this machine's dpkg leaves man pages out.
if [[ -e /usr/share/man/man1/vqx-cli.1.gz ]] && command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man vqx-cli 2>/dev/null | grep -q -- "--list-drives" || fail "man vqx-cli"
  MANWIDTH=80 man vqx 2>/dev/null | grep -q "Direct I/O" || fail "man vqx"
  echo "man vqx-cli, man vqx: found"
else
  echo "man pages: not checked, this machine does not install them"
fi

# The window from /usr/bin, with its settings in a scratch user folder.
python=/usr/bin/python3
window=1
for tool in Xvfb dbus-run-session xdotool import /usr/libexec/at-spi-bus-launcher "$python"; do
  command -v "$tool" >/dev/null 2>&1 || window=0
done
"$python" -c 'import pyatspi' 2>/dev/null || window=0
if ((window)); then
  HOME=$work/home XDG_CONFIG_HOME=$work/config \
    dbus-run-session -- bash "$source/tests/e2e/session.sh" \
    "$python" "$source/tests/packaging/installed_window.py" --vqx /usr/bin/vqx \
    >"$work/window" 2>&1 || fail "the installed window: $(cat "$work/window")"
  grep "^installed window" "$work/window"
  [[ -f $work/config/veskquarrim/vqx.ini ]] || fail "no settings in \$XDG_CONFIG_HOME/veskquarrim"
  [[ ! -e /usr/bin/vqx.ini ]] || fail "settings written into /usr/bin"
else
  echo "vqx: not checked, the X server tools are missing"
fi
