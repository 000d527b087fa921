#!/usr/bin/env bash
# Takes the README's screenshots: alice's main window signed in, a message
# window with a few lines, the call window with both pictures, the video-mail
# send window and the tuning wizard's mirror step, each cut to its window.
# Two clients run in Wine sessions of their own on Xvfb screens of 1280x1024
# (see scripts/screenshots.py). Rerun it when those windows change.
#
#   scripts/screenshots.sh [--no-build] [--build-dir DIR] [--out DIR]
#
# --no-build skips set-up, build and prefix set-up; --out is the pictures'
# folder (default docs/screenshots).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
. "$root/scripts/guard-lib.sh"

build=1 build_dir=$root/build/win64 out=$root/docs/screenshots
while [ $# -gt 0 ]; do
  case $1 in
    --no-build) build=0; shift ;;
    --build-dir) build_dir=$(realpath -m "${2:?}"); shift 2 ;;
    --out) out=$(realpath -m "${2:?}"); shift 2 ;;
    *) echo "usage: screenshots.sh [--no-build] [--build-dir DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done

lm_guard_build "$root" "$build_dir" "$build" || exit 1
lm_guard_run "$build_dir" python3 -u "$root/scripts/screenshots.py" --build "$build_dir" --out "$out"
