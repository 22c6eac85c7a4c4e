#!/bin/sh
# Runs a Windows program under wine for the cross build's tests:
#   wine-run.sh --prefix=WINEPREFIX --path=DIR:DIR:... -- PROGRAM [ARGS...]
# Quiet (WINEDEBUG=-all), no display, and the DLL folders on WINEPATH. A fresh
# prefix is set up once, under a lock, so parallel test runs do not race.
set -e
prefix=
path=
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix=*) prefix=${1#--prefix=} ;;
    --path=*) path=${1#--path=} ;;
    --) shift; break ;;
    *) break ;;
  esac
  shift
done
[ $# -gt 0 ] || { echo "wine-run.sh: no program given" >&2; exit 2; }

export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
if [ -n "$prefix" ]; then
  export WINEPREFIX="$prefix"
  mkdir -p "$(dirname "$prefix")"
  if [ ! -f "$prefix/system.reg" ]; then
    (
      flock 9
      [ -f "$prefix/system.reg" ] || wineboot -i >/dev/null 2>&1
      wineserver -w 2>/dev/null || true
    ) 9>"$prefix.lock"
  fi
fi
if [ -n "$path" ]; then
  winepath=
  old_ifs=$IFS
  IFS=:
  for dir in $path; do
    winepath="${winepath:+$winepath;}Z:$(printf '%s' "$dir" | tr '/' '\\')"
  done
  IFS=$old_ifs
  export WINEPATH="$winepath${WINEPATH:+;$WINEPATH}"
fi
exec wine "$@"
