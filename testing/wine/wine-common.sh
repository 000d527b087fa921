# Shared settings of the Wine harness scripts (sourced).
LM_WINE_LOADER=${LM_WINE_LOADER:-/usr/lib/wine/wine64}
LM_WINESERVER=${LM_WINESERVER:-/usr/lib/wine/wineserver}
LM_WINE_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Environment every Wine process of the harness gets: no proxies (tests talk to
# servers on loopback), no Mono/Gecko install prompts, a null ALSA device so
# the audio renderers open without a sound card, quiet Wine debug channels, and
# one locale and time zone, so texts of times and dates are the same on every
# machine.
lm_wine_env() {
  unset http_proxy https_proxy ftp_proxy all_proxy no_proxy
  unset HTTP_PROXY HTTPS_PROXY FTP_PROXY ALL_PROXY NO_PROXY
  export WINEDLLOVERRIDES=${LM_WINEDLLOVERRIDES:-"mscoree=;mshtml="}
  export WINEDEBUG=${LM_WINEDEBUG:--all}
  export ALSA_CONFIG_PATH=$LM_WINE_SCRIPTS/asound-null.conf
  export LC_ALL=C.UTF-8
  export TZ=UTC
}

# Windows form of a Unix path (drive Z: is the Unix root in every prefix).
lm_winpath() {
  local p
  p=$(realpath -m "$1")
  printf 'Z:%s' "${p//\//\\}"
}

# A hard-linked copy of the template prefix; the files Wine rewrites in place
# are real copies, so that the template stays as it is.
lm_copy_prefix() {
  local tpl=$1 prefix=$2 f
  cp -al "$tpl" "$prefix"
  for f in system.reg user.reg userdef.reg drive_c/windows/win.ini drive_c/windows/system.ini; do
    [ -e "$tpl/$f" ] && cp --remove-destination "$tpl/$f" "$prefix/$f"
  done
}

lm_stop_wineserver() {
  WINEPREFIX=$1 "$LM_WINESERVER" -k 2>/dev/null || true
  WINEPREFIX=$1 "$LM_WINESERVER" -w 2>/dev/null || true
}

# Starts Xvfb on a free display; sets LM_XVFB_PID and DISPLAY.
lm_start_xvfb() {
  local dir=$1 i
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
       3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  LM_XVFB_PID=$!
  for i in $(seq 1 500); do
    if [ -s "$dir/display" ]; then
      export DISPLAY=":$(head -n1 "$dir/display")"
      return 0
    fi
    kill -0 "$LM_XVFB_PID" 2>/dev/null || break
    sleep 0.02
  done
  echo "wine-harness: Xvfb did not start (see $dir/xvfb.log)" >&2
  return 1
}

lm_stop_xvfb() {
  if [ -n "${LM_XVFB_PID:-}" ]; then
    kill "$LM_XVFB_PID" 2>/dev/null || true
    wait "$LM_XVFB_PID" 2>/dev/null || true
    LM_XVFB_PID=
  fi
}
