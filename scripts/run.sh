#!/usr/bin/env bash
# Sets up the machine, builds the 64-bit Windows build and runs the client
# under Wine. Without an X display of its own it runs on a private Xvfb
# display. Until the client program exists it says what is runnable.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
. "$root/testing/wine/wine-common.sh"

"$root/scripts/setup.sh" || exit 1
cmake --preset win64 --log-level=WARNING >/dev/null || exit 1
cmake --build --preset win64 || exit 1
wine_dir=$root/build/win64/wine
"$root/testing/wine/prefix-setup" --wine-dir "$wine_dir" --servers "$wine_dir/com-servers.txt" || exit 1

bin=$root/build/win64/bin
client=$bin/Lumaro.exe
if [ ! -f "$client" ]; then
  echo
  echo "The client program is not built yet. Built so far in $bin:"
  ls "$bin" | grep -vE '^lib(stdc\+\+|gcc_s|winpthread)' | sed 's/^/  /'
  echo "Test programs run under Wine with: testing/wine/wine-run --wine-dir $wine_dir -- $bin/<name>.exe"
  echo "The stand-in server of the record protocol: build/win64/host/bin/lm_test_server --users testing/server/users.txt --port 1972"
  exit 0
fi

export WINEPREFIX=$wine_dir/template
lm_wine_env
if [ -z "${DISPLAY:-}" ]; then
  mkdir -p "$wine_dir/run"
  lm_start_xvfb "$wine_dir/run" || exit 1
  echo "run: no display; the client runs on the private display $DISPLAY"
fi
"$LM_WINE_LOADER" "$client" "$@"
rc=$?
lm_stop_wineserver "$WINEPREFIX"
lm_stop_xvfb
exit $rc
