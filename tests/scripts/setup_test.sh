#!/usr/bin/env bash
# scripts/setup.sh against fake dpkg-query, id, sudo and apt-get on a PATH of
# their own, so that it runs the same as root and as a user, and never
# installs anything: which packages it asks for, through what, and what it
# tells a user who cannot install them.
# Usage: setup_test.sh SOURCE_DIR
set -euo pipefail
setup=$(cd "$1" && pwd)/scripts/setup.sh
work=$(mktemp -d /tmp/vqx-setup-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
bash=$(command -v bash)
grep=$(command -v grep)

# fake NAME BODY: a script NAME in the fake bin folder.
fake() {
  printf '#!%s\n%s\n' "$bash" "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
# What the fakes were asked, one line per call.
calls=$work/calls

# run UID MISSING SUDO APT_STATUS [DPKG] -- ARGS...: setup.sh as the user UID
# on a machine that lacks the packages MISSING (blank-separated), with or
# without sudo (yes/no), where apt-get ends with APT_STATUS, with or without
# dpkg-query (default yes). Sets status, out, err.
run() {
  local uid=$1 missing=$2 sudo=$3 apt_status=$4 dpkg=$5
  shift 6
  rm -rf "$work/bin" "$calls"
  mkdir "$work/bin"
  touch "$calls"
  ln -s "$grep" "$work/bin/grep"
  fake id "[[ \$1 == -u ]] && echo $uid"
  if [[ $dpkg == yes ]]; then
    # dpkg-query -W -f='${Status}' PACKAGE
    fake dpkg-query "for p in $missing; do [[ \$3 == \"\$p\" ]] && exit 1; done
printf 'install ok installed'"
  fi
  fake apt-get "echo \"apt-get \$*\" >>$calls; exit $apt_status"
  [[ $sudo == yes ]] && fake sudo "echo \"sudo \$1\" >>$calls; exec \"\$@\""
  status=0
  PATH=$work/bin "$bash" "$setup" "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(<"$work/out")
  err=$(<"$work/err")
}

failures=0
check() {  # check NAME CONDITION-STATUS
  if (($2)); then
    echo "FAILED: $1"
    echo "  status $status; stdout: $out"
    echo "  stderr: $err"
    echo "  calls: $(tr '\n' ';' <"$calls")"
    failures=$((failures + 1))
  else
    echo "ok: $1"
  fi
}
called() { "$grep" -qx -- "$1" "$calls"; }

# Everything there: a user without sudo passes, silently (CI's run as a user).
run 1000 "" no 0 yes --
check "all installed, user without sudo: nothing to do" \
  "$([[ $status -eq 0 && -z $out$err && ! -s $calls ]]; echo $?)"

# A user without sudo: the missing packages named, what to do, nothing run.
run 1000 "xclip fuse3 fio" no 0 yes -- --bench
check "user without sudo: exit 1, no apt-get" "$([[ $status -eq 1 && ! -s $calls ]]; echo $?)"
check "user without sudo: names the missing packages" \
  "$([[ $err == *"missing: fuse3 xclip fio"* ]]; echo $?)"
check "user without sudo: says to run it as root, with its flags" \
  "$([[ $err == *"su -c 'bash $setup --bench'"* ]]; echo $?)"
check "user without sudo: gives the apt-get command" \
  "$([[ $err == *"apt-get install --no-install-recommends fuse3 xclip fio"* ]]; echo $?)"
check "user without sudo: no 'command not found', nothing on stdout" \
  "$([[ $err != *"not found"* && -z $out ]]; echo $?)"

# A user with sudo installs through it; root without it.
run 1000 "xclip" yes 0 yes --
check "user with sudo: apt-get through sudo" \
  "$([[ $status -eq 0 ]] && called "sudo apt-get" &&
     called "apt-get install -y -qq --no-install-recommends xclip"; echo $?)"
run 0 "xclip e2fsprogs" no 0 yes --
check "root: apt-get itself, the missing packages only" \
  "$([[ $status -eq 0 ]] && called "apt-get update -qq" &&
     called "apt-get install -y -qq --no-install-recommends xclip e2fsprogs"; echo $?)"

# apt-get failing (no network, no such package) ends the script with a reason.
run 0 "xclip" no 100 yes --
check "apt-get fails: exit 1 naming the packages" \
  "$([[ $status -eq 1 && $err == *"apt-get could not install: xclip"* ]]; echo $?)"

# Not a Debian system.
run 1000 "" no 0 no --
check "no dpkg-query: exit 1 with the reason" \
  "$([[ $status -eq 1 && $err == *"dpkg-query not found"* && ! -s $calls ]]; echo $?)"

((failures == 0)) || exit 1
echo "setup.sh: all cases passed"
