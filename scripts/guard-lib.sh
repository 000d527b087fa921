# shellcheck shell=bash
# Pieces of the scripts that run clients through the two-client harness
# (testing/calls/lmcalls.py): screenshots.sh and measure.sh; scripts/run.sh
# builds with lm_build_win64. Sourced.

# Sets the machine up and builds the win64 build and its template prefix.
#   lm_build_win64 ROOT BUILD_DIR
lm_build_win64() {
  local root=$1 build_dir=$2
  "$root/scripts/setup.sh" || return 1
  cmake --preset win64 --log-level=WARNING >/dev/null || return 1
  cmake --build --preset win64 || return 1
  "$root/testing/wine/prefix-setup" --wine-dir "$build_dir/wine" --servers "$build_dir/wine/com-servers.txt"
}

# Builds as lm_build_win64 does; with $3 = 0 only checks that the build is
# there.
#   lm_guard_build ROOT BUILD_DIR BUILD
lm_guard_build() {
  local root=$1 build_dir=$2 build=$3 need
  if [ "$build" -eq 1 ]; then
    lm_build_win64 "$root" "$build_dir" || return 1
  fi
  for need in "$build_dir/bin/Lumaro.exe" "$build_dir/bin/LmAgent.exe" "$build_dir/host/bin/lm_test_server" \
              "$build_dir/wine/template/.lm-ready"; do
    [ -e "$need" ] || { echo "${0##*/}: $need is missing; build first (without --no-build)" >&2; return 1; }
  done
}

# Runs a harness program in the background and waits for it. Whatever way
# the script ends, the program is asked to stop (it then stops its clients,
# their sessions and its server), and the sessions it left behind (killed
# before it could) are stopped: their wineservers with every Wine process in
# them, and their Xvfb.
#   lm_guard_run BUILD_DIR COMMAND [ARGS]
lm_guard_run() {
  LM_GUARD_RUNS=$1/wine/runs
  shift
  mkdir -p "$LM_GUARD_RUNS"
  LM_GUARD_BEFORE=$(ls -1 "$LM_GUARD_RUNS")
  trap lm_guard_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  "$@" &
  LM_GUARD_PID=$!
  wait "$LM_GUARD_PID"
  local rc=$?
  LM_GUARD_PID=
  return $rc
}

lm_guard_cleanup() {
  local dir
  trap - EXIT INT TERM
  if [ -n "${LM_GUARD_PID:-}" ] && kill -0 "$LM_GUARD_PID" 2>/dev/null; then
    kill -TERM "$LM_GUARD_PID" 2>/dev/null
    for _ in $(seq 1 600); do
      kill -0 "$LM_GUARD_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$LM_GUARD_PID" 2>/dev/null
    wait "$LM_GUARD_PID" 2>/dev/null
  fi
  for dir in "$LM_GUARD_RUNS"/lmcall-*; do
    [ -d "$dir" ] || continue
    grep -qxF "${dir##*/}" <<<"$LM_GUARD_BEFORE" && continue
    "$(dirname "${BASH_SOURCE[0]}")/../testing/wine/wine-session" stop "$dir/session" </dev/null
    rm -rf "$dir"
  done
}
