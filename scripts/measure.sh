#!/usr/bin/env bash
# A benchmark, not a test: prints per client the CPU of its Wine process and
# the received video frames per second over a 60 s direct loopback call
# between alice and bob, and the sign-in time (median of 5 starts); writes
# them with the machine to <build tree>/measure/measure.json. See
# scripts/measure.py.
#
#   scripts/measure.sh [--no-build] [--build-dir DIR] [--seconds N] [--starts N]
#
# --no-build skips set-up, build and prefix set-up.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
. "$root/scripts/guard-lib.sh"

build=1 build_dir=$root/build/win64 extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --no-build) build=0; shift ;;
    --build-dir) build_dir=$(realpath -m "${2:?}"); shift 2 ;;
    --seconds|--starts) extra+=("$1" "${2:?}"); shift 2 ;;
    *) echo "usage: measure.sh [--no-build] [--build-dir DIR] [--seconds N] [--starts N]" >&2; exit 2 ;;
  esac
done

lm_guard_build "$root" "$build_dir" "$build" || exit 1
lm_guard_run "$build_dir" python3 -u "$root/scripts/measure.py" --build "$build_dir" --out "$build_dir/measure" \
  "${extra[@]}"
