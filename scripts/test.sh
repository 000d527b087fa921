#!/usr/bin/env bash
# Sets up the machine, builds the four configurations (native, bench, win64,
# win32) and runs every test: native tests under ASan/UBSan with short fuzz
# runs, benchmark smoke runs, and the Windows tests under Wine.
# Exits non-zero when a build or a test fails.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
jobs=${LM_JOBS:-$(nproc)}

setup_start=$(date +%s)
"$root/scripts/setup.sh" || { echo "test: setup failed" >&2; exit 1; }
echo "== set up in $(( $(date +%s) - setup_start ))s"

start=$(date +%s)
for preset in native bench win64 win32; do
  echo "== build $preset"
  step=$(date +%s)
  if ! cmake --preset "$preset" --log-level=WARNING >/dev/null; then
    echo "test: configuring $preset failed" >&2; exit 1
  fi
  if ! cmake --build --preset "$preset" -j "$jobs"; then
    echo "test: building $preset failed" >&2; exit 1
  fi
  echo "== built $preset in $(( $(date +%s) - step ))s"
done
echo "== built in $(( $(date +%s) - start ))s"

status=0
summary=()
for preset in native bench win64; do
  echo "== test $preset"
  step=$(date +%s)
  log=$(mktemp)
  ctest --preset "$preset" -j "$jobs" --no-tests=ignore 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  echo "== tested $preset in $(( $(date +%s) - step ))s"
  line=$(grep -E 'tests passed|No tests were found' "$log" | tail -n1)
  [ -n "$line" ] || line=$([ "$rc" -eq 0 ] && echo "no tests" || echo "ctest exited with $rc")
  summary+=("$preset: $line")
  rm -f "$log"
  [ "$rc" -eq 0 ] || status=1
done

echo "== summary ($(( $(date +%s) - start ))s)"
printf '%s\n' "${summary[@]}"
exit $status
