#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR with the prefix /usr and checks the
# program as an installed one: the tree, vqx-cli run from there with no build
# folder beside it, and vqx under its own X server, finding its pages, themes
# and languages through ../share and keeping its settings in the user's folder.
# Usage: install_check.sh CMAKE BUILD_DIR SOURCE_DIR [SCREENSHOT_PNG]
set -euo pipefail
cmake=$1
build=$2
source=$3
shot=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

work=$(mktemp -d /tmp/vqx-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
root=$work/root
usr=$root/usr
data=$usr/share/veskquarrim
fail() {
  echo "FAILED: $*"
  exit 1
}

DESTDIR=$root "$cmake" --install "$build" --prefix /usr >/dev/null

# --- The tree -----------------------------------------------------------------
[[ $(ls -A "$root") == usr ]] || fail "files outside /usr: $(ls -A "$root")"
[[ $(ls -A "$usr/bin") == $'vqx\nvqx-cli' ]] || fail "bin holds: $(ls -A "$usr/bin" | tr '\n' ' ')"
for program in vqx vqx-cli; do
  [[ -x $usr/bin/$program ]] || fail "/usr/bin/$program is not executable"
done
# Whole folders: every file that the sources hold, and nothing else.
diff -r "$source/VqxResource" "$data/VqxResource" || fail "the installed VqxResource differs"
diff -r --exclude=CMakeLists.txt "$source/manual" "$data/manual" || fail "the installed manuals differ"
for page in vqx vqx-cli; do
  gzip -t "$usr/share/man/man1/$page.1.gz" 2>/dev/null || fail "no compressed man page $page.1"
done
doc=$usr/share/doc/veskquarrim
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$doc/copyright" ||
  fail "no machine-readable copyright file in /usr/share/doc/veskquarrim"
gzip -t "$doc/changelog.gz" 2>/dev/null || fail "no compressed changelog in /usr/share/doc/veskquarrim"
desktops=("$usr"/share/applications/*.desktop)
[[ ${#desktops[@]} -eq 1 && -f ${desktops[0]} ]] || fail "expected one .desktop file"
desktop=${desktops[0]}
id=$(basename "$desktop" .desktop)
grep -qx "Exec=vqx" "$desktop" || fail "$desktop does not start vqx"
grep -qx "Icon=$id" "$desktop" || fail "$desktop names another icon than $id"
[[ -f $usr/share/icons/hicolor/scalable/apps/$id.svg ]] || fail "no icon $id.svg"
[[ -f $usr/share/metainfo/$id.metainfo.xml ]] || fail "no metainfo $id.metainfo.xml"
bad=$(find "$root" -perm /022 ! -type l)
[[ -z $bad ]] || fail "writable by group or others: $bad"
# The metainfo, its launcher entry and its icon as a software centre reads them.
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate-tree --no-net "$usr" >"$work/appstream" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$work/appstream")"
fi
echo "tree: /usr/bin/vqx, /usr/bin/vqx-cli, share/veskquarrim/{VqxResource,manual}, $id.{desktop,svg,metainfo.xml}, man pages, copyright, changelog"

# --- vqx-cli, installed -------------------------------------------------------
scratch=$work/scratch
mkdir "$scratch"
# The runs' history goes into the scratch home, never the user's.
export XDG_DATA_HOME=$work/data
(cd / && "$usr/bin/vqx-cli" --test seq --size 16 --passes 1 --pass-ms 300 --dir "$scratch") \
  >"$work/out" 2>"$work/err" || fail "vqx-cli run: $(cat "$work/err")"
grep -q "^Sequential 1MiB" "$work/out" || fail "no sequential result: $(cat "$work/out")"
[[ -z $(ls -A "$scratch") ]] || fail "the run left $(ls -A "$scratch") behind"
echo "vqx-cli: $(grep "^Sequential 1MiB" "$work/out" | tr -s ' ')"
"$usr/bin/vqx-cli" --history --csv >"$work/history" 2>"$work/err" || fail "vqx-cli --history: $(cat "$work/err")"
[[ $(wc -l <"$work/history") -eq 2 ]] || fail "the run is not in the history: $(cat "$work/history")"
echo "vqx-cli: the run in \$XDG_DATA_HOME/veskquarrim/history.sqlite3"

# Its failure texts come from the installed language file: a text put there
# shows up when the test file does not fit.
language=$data/VqxResource/language/English.lang
marker="Too little room (from the installed language file)."
sed -i -E "s/^[[:space:]]*DISK_CAPACITY_ERROR[[:space:]]*=.*/DISK_CAPACITY_ERROR=$marker/I" "$language"
grep -qF "$marker" "$language" || fail "English.lang has no DISK_CAPACITY_ERROR"
free_mb=$(df -Pm "$scratch" | awk 'NR == 2 { print $4 }')
if ((free_mb < 1048576)); then
  status=0
  (cd / && "$usr/bin/vqx-cli" --test seq --size 1048576 --passes 1 --pass-ms 300 --dir "$scratch") \
    >/dev/null 2>"$work/err" || status=$?
  [[ $status -eq 1 ]] || fail "a test file too large ended with $status"
  grep -qF "$marker" "$work/err" || fail "not the installed language file's text: $(cat "$work/err")"
  [[ -z $(ls -A "$scratch") ]] || fail "the failed run left $(ls -A "$scratch") behind"
  echo "vqx-cli: the failure text of the installed English.lang"
else
  echo "vqx-cli: $free_mb MB free, too much for the language file check"
fi
cp "$source/VqxResource/language/English.lang" "$language"

# --- vqx, installed, under its own X server -----------------------------------
for tool in Xvfb dbus-run-session xdotool import /usr/libexec/at-spi-bus-launcher "$python"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (window not checked)"; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
export XDG_CONFIG_HOME=$work/config
args=("$python" "$here/installed_window.py" --vqx "$usr/bin/vqx")
if [[ -n $shot ]]; then
  mkdir -p "$(dirname "$shot")"
  args+=(--screenshot "$shot")
fi
dbus-run-session -- bash "$source/tests/e2e/session.sh" "${args[@]}" || fail "the installed window"
[[ -f $XDG_CONFIG_HOME/veskquarrim/vqx.ini ]] || fail "no settings in \$XDG_CONFIG_HOME/veskquarrim"
[[ -z $(find "$root" -name '*.ini') ]] || fail "settings written into the installed tree"
echo "vqx: settings in \$XDG_CONFIG_HOME/veskquarrim/vqx.ini"
echo "install check passed"
