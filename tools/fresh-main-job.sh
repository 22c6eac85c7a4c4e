#!/usr/bin/env bash
# The main job on a bare Debian 12, as the README shows it: debootstraps a
# minimal bookworm into a folder (build/fresh/root unless given), puts this
# commit's tree into it and runs tools/main-job.sh there in a chroot, so that
# nothing installed on this machine can stand in for what bootstrap.sh misses.
# Needs root and debootstrap (apt-get install debootstrap); not part of CI.
#
#   tools/fresh-main-job.sh [ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."

root=${1:-build/fresh/root}
if [ ! -x "$root/bin/bash" ]; then
  mkdir -p "$root"
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$root.debootstrap.log"
fi
echo "fresh: $(chroot "$root" dpkg -l | grep -c '^ii') packages in $root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
rm -rf "$root/src"
mkdir -p "$root/src"
git archive HEAD | tar -x -C "$root/src"
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  bash -c 'cd /src && bash tools/main-job.sh'
echo "fresh: pugixml packages installed: $(chroot "$root" dpkg -l | grep -c 'pugixml' || true)"
