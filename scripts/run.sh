#!/usr/bin/env bash
# Runs the demo: sets up the machine, builds the 64-bit Windows build, starts
# the test server with the fixture users on a port the system chooses and the
# client signed in as alice in a Wine prefix and install folder of her own.
# Stays until the client exits or Ctrl+C, then stops everything it started.
#
#   scripts/run.sh [--user NAME]             the demo (alice by default)
#   scripts/run.sh --second [--user NAME]    a second client next to it (bob)
#
# Without an X display it runs on a private Xvfb display instead: it waits for
# the sign-in, saves a screenshot, prints its path and stops.
#
# Options: --no-build (no setup, build or prefix set-up: the smoke test),
# --build-dir DIR (the win64 build tree), --demo-dir DIR (default
# <build tree>/demo: prefixes, install folders, logs and the state file).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
. "$root/testing/wine/wine-common.sh"
. "$root/scripts/demo-lib.sh"
. "$root/scripts/guard-lib.sh"

second=0 build=1 who= build_dir=$root/build/win64 demo= places=
while [ $# -gt 0 ]; do
  case $1 in
    --second) second=1; shift ;;
    --user) who=${2:?}; shift 2 ;;
    --no-build) build=0; shift ;;
    --build-dir) build_dir=$(realpath -m "${2:?}"); places+=" --build-dir $build_dir"; shift 2 ;;
    --demo-dir) demo=$(realpath -m "${2:?}"); places+=" --demo-dir $demo"; shift 2 ;;
    *) echo "usage: run.sh [--second] [--user NAME] [--no-build] [--build-dir DIR] [--demo-dir DIR]" >&2; exit 2 ;;
  esac
done
demo=${demo:-$build_dir/demo}
users=$root/testing/server/users.txt
if [ $second -eq 0 ]; then role=first who=${who:-alice}; else role=second who=${who:-bob}; fi
lm_demo_user "$users" "$who" || exit 2
state=$demo/state
bin=$build_dir/bin
wine_dir=$build_dir/wine
# No menu entries or file associations of the demo's programs land in the
# user's home.
export LM_WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

if [ $second -eq 0 ] && [ $build -eq 1 ]; then
  lm_build_win64 "$root" "$build_dir" || exit 1
fi
for need in "$bin/Lumaro.exe" "$build_dir/host/bin/lm_test_server" "$build_dir/host/bin/http_standin" "$wine_dir/template/.lm-ready"; do
  [ -e "$need" ] || { echo "run: $need is missing; build first (scripts/run.sh without --no-build)" >&2; exit 1; }
done
lm_wine_env
mkdir -p "$demo"

client_pid= prefix= headless=0 own_state=0
cleanup() {
  trap - EXIT INT TERM
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null
  if [ $second -eq 0 ]; then
    # The first client's run owns the demo: every client prefix goes with it.
    for p in "$demo"/*/prefix; do
      [ -d "$p" ] && lm_stop_wineserver "$p"
    done
    lm_demo_server_stop "$demo/server-records.log"
    lm_demo_vmail_stop
    [ $own_state -eq 1 ] && rm -f "$state"
  elif [ -n "$prefix" ]; then
    lm_stop_wineserver "$prefix"
  fi
  [ -n "$client_pid" ] && wait "$client_pid" 2>/dev/null
  lm_stop_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The video-mail stand-in: the HTTP stand-in's store (host build) under the
# demo folder; the server announces its address after each logon.
LM_DEMO_VMAIL_URL= vmail_pid=
lm_demo_vmail_start() {
  local line= i
  mkdir -p "$demo/vmail"
  # Not a coprocess: the server is the one. It prints its port first.
  "$build_dir/host/bin/http_standin" --vmail "$demo/vmail" --record "$demo/vmail-requests.log" \
    >"$demo/vmail.out" 2>"$demo/vmail.log" &
  vmail_pid=$!
  for i in $(seq 1 300); do
    line=$(head -n 1 "$demo/vmail.out" 2>/dev/null)
    [ "${line%% *}" = port ] && break
    kill -0 "$vmail_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ "${line%% *}" != port ]; then
    echo "run: the video-mail stand-in did not start; video mail is not served:" >&2
    cat "$demo/vmail.log" >&2
    lm_demo_vmail_stop
    return 0
  fi
  LM_DEMO_VMAIL_URL="http://127.0.0.1:${line#port }/vmail/handler.aspx"
  echo "run: video mail stand-in at $LM_DEMO_VMAIL_URL (store: $demo/vmail)"
}
lm_demo_vmail_stop() {
  [ -n "$vmail_pid" ] || return 0
  kill "$vmail_pid" 2>/dev/null
  wait "$vmail_pid" 2>/dev/null
  vmail_pid=
}

if [ $second -eq 0 ]; then
  if [ -s "$state" ]; then
    pid=$(sed -n 's/^server_pid=//p' "$state")
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      echo "run: a demo is running already (see $state); start a second client with: $0 --second$places" >&2
      exit 1
    fi
  fi
  if [ -z "${DISPLAY:-}" ]; then
    headless=1
    lm_start_xvfb "$demo" || exit 1
    echo "run: no display; the client runs on the private display $DISPLAY"
  fi
  lm_demo_server_start "$build_dir/host/bin/lm_test_server" "$users" "$demo/server.log" || exit 1
  lm_demo_vmail_start
  if [ -n "$LM_DEMO_VMAIL_URL" ]; then
    lm_demo_server "vmail-url $LM_DEMO_VMAIL_URL" >/dev/null
  else
    lm_demo_server "vmail-url -" >/dev/null
  fi
  {
    echo "server_port=$LM_DEMO_SERVER_PORT"
    echo "vmail_url=$LM_DEMO_VMAIL_URL"
    echo "display=$DISPLAY"
    echo "server_pid=$LM_DEMO_SERVER_ID"
    echo "user=$LM_DEMO_NAME"
  } >"$state"
  own_state=1
  port=$LM_DEMO_SERVER_PORT
  echo "run: test server on 127.0.0.1:$port (users: $users)"
else
  pid=$(sed -n 's/^server_pid=//p' "$state" 2>/dev/null)
  if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then
    echo "run: no demo is running (no live server in $state); start it with: $0$places" >&2
    exit 1
  fi
  port=$(sed -n 's/^server_port=//p' "$state")
  if [ "$LM_DEMO_NAME" = "$(sed -n 's/^user=//p' "$state")" ]; then
    echo "run: $LM_DEMO_NAME is the running demo's user; choose another with --user" >&2
    exit 1
  fi
  if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY
    DISPLAY=$(sed -n 's/^display=//p' "$state")
  fi
fi

# The client's own folders: $demo/<user>/{prefix,install,received}.
home=$demo/$LM_DEMO_NAME
prefix=$home/prefix
install=$home/install
mkdir -p "$home/received"
lm_demo_install "$bin" "$install" || exit 1
managed=$([ $headless -eq 1 ] && echo N || echo Y)
lm_demo_profile "$port" "$LM_DEMO_EMAIL" "$LM_DEMO_PASSWORD" "$(lm_winpath "$home/received")" \
  "$role" "$managed" >"$home/profile.reg"
lm_demo_prefix "$wine_dir/template" "$prefix" "$home/profile.reg" "$role" || exit 1

(
  cd "$install" || exit 1
  export WINEPREFIX=$prefix LM_SHELL_LOG=$home/links.log
  exec "$LM_WINE_LOADER" "$install/Lumaro.exe" -foreground
) >"$home/wine.log" 2>&1 &
client_pid=$!
echo "run: $LM_DEMO_NAME ($LM_DEMO_ID, $LM_DEMO_EMAIL) signs in from $install"
echo "run: Wine's output goes to $home/wine.log"

if [ $headless -eq 1 ]; then
  # Signed in: the server sent the logon reply and the client asked for its
  # video mail count, which it does once it has handled the reply.
  after=0
  for step in "type=24 dir=out" "type=54 dir=in"; do
    deadline=$(( $(date +%s) + 90 ))
    reply=
    while [ "$(date +%s)" -lt $deadline ]; do
      kill -0 "$client_pid" 2>/dev/null || break
      reply=$(lm_demo_server "wait $step user=$LM_DEMO_ID after=$after timeout=1000" 10)
      [[ $reply == ok* ]] && break
    done
    if [[ $reply != ok* ]]; then
      echo "run: $LM_DEMO_NAME did not sign in (waiting for $step); see $home/wine.log and $demo/server-records.log" >&2
      tail -n 20 "$home/wine.log" >&2
      exit 1
    fi
    after=$(lm_demo_seq "$reply")
  done
  echo "run: $LM_DEMO_NAME signed in"
  shot=$demo/screenshot.png
  lm_demo_screenshot "$shot" "$LM_DEMO_NAME - Tarvo Lumaro" || exit 1
  echo "run: screenshot $shot"
  exit 0
fi

if [ $second -eq 0 ]; then
  echo
  echo "run: the demo runs until the client exits or Ctrl+C. A second client (bob) signs in with:"
  echo "  $0 --second$places"
  echo "(--user NAME signs in another fixture user of $users)"
fi
wait "$client_pid"
rc=$?
client_pid=
exit $rc
