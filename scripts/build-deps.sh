#!/usr/bin/env bash
# Cross-builds libogg and libvorbis from Debian's source packages for both
# mingw-w64 targets, as static libraries, into build/deps/<arch>/install.
# Re-running skips what is already built.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps=${LUMARO_DEPS_DIR:-$root/build/deps}
src=$deps/src
ogg_ver=1.3.5
vorbis_ver=1.3.7

mkdir -p "$src"
if [ ! -d "$src/libogg-$ogg_ver" ] || [ ! -d "$src/libvorbis-$vorbis_ver" ]; then
  echo "deps: fetching Debian sources of libogg and libvorbis"
  rm -rf "$src.tmp" && mkdir -p "$src.tmp"
  (cd "$src.tmp" && apt-get source -q "libogg=$ogg_ver-*" "libvorbis=$vorbis_ver-*" 2>/dev/null \
     || apt-get source -q libogg libvorbis)
  for d in "libogg-$ogg_ver" "libvorbis-$vorbis_ver"; do
    [ -d "$src.tmp/$d" ] || { echo "deps: $d missing from apt-get source" >&2; exit 1; }
    rm -rf "${src:?}/$d" && mv "$src.tmp/$d" "$src/$d"
  done
  rm -rf "$src.tmp"
fi

for arch in x86_64 i686; do
  prefix=$deps/$arch/install
  stamp=$prefix/.built-ogg$ogg_ver-vorbis$vorbis_ver
  [ -f "$stamp" ] && continue
  echo "deps: building libogg $ogg_ver and libvorbis $vorbis_ver for $arch"
  toolchain=$root/cmake/toolchains/mingw-$arch.cmake
  work=$deps/$arch/work
  rm -rf "$work" "$prefix"
  common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
          -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
          -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
  cmake -S "$src/libogg-$ogg_ver" -B "$work/ogg" "${common[@]}" \
        -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$work/ogg" >/dev/null
  cmake --install "$work/ogg" >/dev/null
  cmake -S "$src/libvorbis-$vorbis_ver" -B "$work/vorbis" "${common[@]}" \
        -DOGG_INCLUDE_DIR="$prefix/include" -DOGG_LIBRARY="$prefix/lib/libogg.a" >/dev/null
  cmake --build "$work/vorbis" >/dev/null
  cmake --install "$work/vorbis" >/dev/null
  rm -rf "$work"
  touch "$stamp"
done
