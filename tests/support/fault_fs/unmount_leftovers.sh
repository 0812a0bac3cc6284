#!/usr/bin/env bash
# Lazily unmounts every fault file system left below ROOT (by a test that was
# killed before its fixture could unmount) and removes their folders.
# Usage: unmount_leftovers.sh ROOT
set -u
root=${1:?usage: unmount_leftovers.sh ROOT}
[[ -d "$root" ]] || exit 0
root=$(realpath "$root")
# Field 5 of mountinfo is the mount point, with spaces and the like as octal escapes.
mapfile -t points < <(awk -v root="$root/" 'index($5, root) == 1 { print $5 }' /proc/self/mountinfo)
for escaped in "${points[@]}"; do
  point=$(printf '%b' "$escaped")
  echo "unmounting a fault file system left at $point"
  if [[ $(id -u) -eq 0 ]]; then umount -l "$point"; else fusermount3 -u -z "$point"; fi
done
if awk -v root="$root/" 'index($5, root) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
  echo "still mounted below $root; its folders are kept" >&2
  exit 1
fi
rm -rf --one-file-system "$root"
