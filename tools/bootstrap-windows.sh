#!/bin/sh
# Toolchain and dependencies of the 32-bit Windows build.
#
#   tools/bootstrap-windows.sh [--install] [--deps DIR]
#
# --install  installs the mingw-w64 i686 compilers, wine32 and the dependencies'
#            Debian sources (adds i386 and a deb-src entry for Debian's main
#            archive); needs root and apt.
# --deps DIR prefix for the cross-built dependencies (default build-win32/deps,
#            or $KAQV_WIN32_DEPS).
#
# pugixml comes from `apt-get source pugixml`, RE2 from `apt-get source re2`
# (its generated Unicode and Perl tables made from unicode-data, as Debian's
# build makes them), GoogleTest from libgtest-dev's
# /usr/src/googletest (CLI11, header-only, from libcli11-dev); they are built with cmake/toolchain-mingw-i686.cmake
# and installed into the prefix, where the windows-i686 preset finds them.
# Nothing is fetched from outside Debian's archive.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
deps=${KAQV_WIN32_DEPS:-$repo/build-win32/deps}
install=0
while [ $# -gt 0 ]; do
  case "$1" in
    --install) install=1 ;;
    --deps) shift; deps=$1 ;;
    --deps=*) deps=${1#--deps=} ;;
    *) echo "usage: $0 [--install] [--deps DIR]" >&2; exit 2 ;;
  esac
  shift
done
toolchain=$repo/cmake/toolchain-mingw-i686.cmake
jobs=$(nproc 2>/dev/null || echo 2)

has_deb_src() {
  grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src ' /etc/apt/sources.list
}

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

install_packages() {
  missing=
  for p in g++-mingw-w64-i686 wine wine32:i386 libgtest-dev libcli11-dev dpkg-dev cmake ninja-build unicode-data perl python3; do
    installed "$p" || missing="$missing $p"
  done
  if [ -z "$missing" ] && has_deb_src; then return 0; fi
  [ "$(id -u)" -eq 0 ] || { echo "bootstrap-windows: run as root to install:$missing" >&2; exit 1; }
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  if ! has_deb_src; then
    # deb-src twin of the main archive entry, for apt-get source.
    cat >/etc/apt/sources.list.d/debian-src.sources <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  fi
  DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086
  [ -z "$missing" ] || DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing </dev/null
}

# cmake_dep NAME SOURCE [CMAKE ARGS...]: cross-builds one dependency into the prefix.
cmake_dep() {
  name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$deps/build/$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKAQV_WIN32_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" "$@"
  cmake --build "$deps/build/$name" -j "$jobs"
  cmake --install "$deps/build/$name"
}

build_googletest() {
  [ -f "$deps/lib/cmake/GTest/GTestConfig.cmake" ] && return 0
  [ -d /usr/src/googletest ] || { echo "bootstrap-windows: /usr/src/googletest missing (libgtest-dev)" >&2; exit 1; }
  cmake_dep googletest /usr/src/googletest -DBUILD_GMOCK=ON -DBUILD_SHARED_LIBS=OFF
}

build_pugixml() {
  [ -f "$deps/lib/cmake/pugixml/pugixml-config.cmake" ] && return 0
  mkdir -p "$deps/src"
  src=$(find "$deps/src" -maxdepth 1 -type d -name 'pugixml-*' | head -n 1)
  if [ -z "$src" ]; then
    (cd "$deps/src" && apt-get source pugixml)
    src=$(find "$deps/src" -maxdepth 1 -type d -name 'pugixml-*' | head -n 1)
  fi
  [ -n "$src" ] || { echo "bootstrap-windows: apt-get source pugixml gave no sources" >&2; exit 1; }
  # Shared, as Debian builds it, so the libraries share one copy.
  cmake_dep pugixml "$src" -DBUILD_SHARED_LIBS=ON -DPUGIXML_USE_VERSIONED_LIBDIR=OFF
}

build_re2() {
  [ -f "$deps/lib/cmake/re2/re2Config.cmake" ] && return 0
  mkdir -p "$deps/src"
  src=$(find "$deps/src" -maxdepth 1 -type d -name 're2-*' | head -n 1)
  if [ -z "$src" ]; then
    (cd "$deps/src" && apt-get source re2)
    src=$(find "$deps/src" -maxdepth 1 -type d -name 're2-*' | head -n 1)
  fi
  [ -n "$src" ] || { echo "bootstrap-windows: apt-get source re2 gave no sources" >&2; exit 1; }
  # Debian's source leaves out the generated tables; its patched scripts read /usr/share/unicode.
  [ -f "$src/re2/perl_groups.cc" ] || perl "$src/re2/make_perl_groups.pl" >"$src/re2/perl_groups.cc"
  [ -f "$src/re2/unicode_groups.cc" ] || (cd "$src/re2" && python3 make_unicode_groups.py >unicode_groups.cc)
  [ -f "$src/re2/unicode_casefold.cc" ] || (cd "$src/re2" && python3 make_unicode_casefold.py >unicode_casefold.cc)
  # Static: the tool is its only user.
  cmake_dep re2 "$src" -DBUILD_SHARED_LIBS=OFF -DRE2_BUILD_TESTING=OFF
}

stage_cli11() {
  # Header-only: Debian's libcli11-dev headers and package files, staged into
  # the prefix so the cross build finds them inside its search root.
  [ -f "$deps/share/cmake/CLI11/CLI11Config.cmake" ] && return 0
  [ -d /usr/include/CLI ] || { echo "bootstrap-windows: /usr/include/CLI missing (libcli11-dev)" >&2; exit 1; }
  mkdir -p "$deps/include" "$deps/share/cmake"
  cp -r /usr/include/CLI "$deps/include/"
  cp -r /usr/share/cmake/CLI11 "$deps/share/cmake/"
}

[ "$install" = 1 ] && install_packages
command -v i686-w64-mingw32-g++-posix >/dev/null || {
  echo "bootstrap-windows: i686-w64-mingw32-g++-posix missing (run with --install)" >&2; exit 1; }
mkdir -p "$deps"
build_googletest
build_pugixml
build_re2
stage_cli11
echo "bootstrap-windows: dependencies in $deps"
