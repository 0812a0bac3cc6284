#!/usr/bin/env bash
# Runs the README's test command once more as a user without root, on a clone
# of its own in that user's home, the way a newcomer runs it. Tests that need
# root skip themselves with their reason; everything else must pass.
# Usage (as root): scripts/test-as-user.sh [USER]   (default vqx-ci, created when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
user=${1:-vqx-ci}
if [[ $(id -u) -ne 0 ]]; then
  echo "scripts/test-as-user.sh: run it as root (it creates the user '$user'); as a user, run scripts/test.sh" >&2
  exit 2
fi
# The packages first, as root: the user has no sudo.
bash scripts/setup.sh
id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
clone="$home/vqx-test"
rm -rf "$clone"
# Root clones (the checkout may lie where the user cannot read, such as /root)
# and hands the clone over.
git clone --quiet "$PWD" "$clone"
# Uncommitted changes of a working copy go along, so that a developer's run
# tests what is on the disk; in CI's clean clone there are none.
git diff HEAD --binary | git -C "$clone" apply --allow-empty
git ls-files --others --exclude-standard -z | xargs -0 -r cp --parents -t "$clone"
chown -R "$user:" "$clone"
cd "$clone"
runuser -u "$user" -- env HOME="$home" bash scripts/test.sh
