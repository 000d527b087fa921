#!/usr/bin/env bash
# Installs what the four builds and their tests need on a Debian 12 machine and
# builds the cross-compiled dependencies. Idempotent: a second run only checks.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  wine64 fonts-wine xvfb x11-utils xauth
  libxrender1 libxrandr2 libxcursor1 libxi6 libxcomposite1 libxinerama1 libxfixes3 libxxf86vm1
  cmake ninja-build ccache
  clang libclang-rt-14-dev
  dpkg-dev googletest libbenchmark-dev libgcrypt20-dev libogg-dev libvorbis-dev
  imagemagick python3
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # Measurement tools of the benchmarks only (bench/compare-video): peer
  # codecs and the profiler; nothing of the product links them.
  ffmpeg linux-perf
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

# Debian's source packages of libogg and libvorbis are fetched with apt-get source.
src_list=/etc/apt/sources.list.d/lumaro-deb-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  as_root tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  echo "setup: installing ${missing[*]:-(source index only)}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  if [ ${#missing[@]} -gt 0 ]; then
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
fi

"$root/scripts/build-deps.sh"
