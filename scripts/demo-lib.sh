# Pieces of the demo (sourced by scripts/run.sh): the test server on a port
# the system chooses, fixture users, a client's own prefix and install folder,
# its seeded profile and its start. Needs testing/wine/wine-common.sh.

LM_DEMO_PROFILE='HKEY_CURRENT_USER\Software\Tarvo Labs\Tarvo Video Network Client'
LM_DEMO_CAMERA='Lumaro Test Camera'
LM_DEMO_MICROPHONE='Lumaro Test Microphone'
LM_DEMO_SPEAKERS='Lumaro Test Speakers'

# Looks a fixture user up by name, e-mail or id in the users file; sets
# LM_DEMO_ID, LM_DEMO_EMAIL, LM_DEMO_PASSWORD and LM_DEMO_NAME.
lm_demo_user() {
  local users=$1 who=$2 line
  line=$(awk -v who="$who" '$1 == "user" && ($2 == who || tolower($3) == tolower(who) || $5 == who) { print $2, $3, $4, $5; exit }' "$users")
  if [ -z "$line" ]; then
    echo "run: no user \"$who\" in $users" >&2
    return 1
  fi
  read -r LM_DEMO_ID LM_DEMO_EMAIL LM_DEMO_PASSWORD LM_DEMO_NAME <<<"$line"
}

# Starts the test server with the users file on a port the system chooses;
# its control commands go through lm_demo_server. Sets LM_DEMO_SERVER_ID and
# LM_DEMO_SERVER_PORT; the program's own messages go to the file $3.
lm_demo_server_start() {
  local program=$1 users=$2 errlog=$3 line
  coproc LM_DEMO_SERVER { exec "$program" --users "$users" --port 0 2>"$errlog"; }
  # Bash unsets the coprocess's own variables once it has ended.
  LM_DEMO_SERVER_ID=$LM_DEMO_SERVER_PID
  if ! read -r -t 30 line <&"${LM_DEMO_SERVER[0]}" || [ "${line%% *}" != port ]; then
    echo "run: the test server did not start:" >&2
    cat "$errlog" >&2
    return 1
  fi
  LM_DEMO_SERVER_PORT=${line#port }
}

# One control command; prints the reply line (and the lines that "log" and
# "sessions" announce). Fails when the server does not answer within the
# command's time-out.
lm_demo_server() {
  local cmd=$1 limit=${2:-30} line count i
  [ -n "${LM_DEMO_SERVER[1]:-}" ] || return 1
  printf '%s\n' "$cmd" >&"${LM_DEMO_SERVER[1]}" || return 1
  read -r -t "$limit" line <&"${LM_DEMO_SERVER[0]}" || return 1
  printf '%s\n' "$line"
  case $cmd in
    log*|sessions*)
      count=${line#ok }
      [[ $count =~ ^[0-9]+$ ]] || return 0
      for ((i = 0; i < count; i++)); do
        read -r -t "$limit" line <&"${LM_DEMO_SERVER[0]}" || return 1
        printf '%s\n' "$line"
      done
      ;;
  esac
}

# Ends the test server: its record log goes to the file $1 first.
lm_demo_server_stop() {
  local records=$1 pid=${LM_DEMO_SERVER_ID:-} i
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    lm_demo_server log 10 >"$records" 2>/dev/null || true
    [ -n "${LM_DEMO_SERVER[1]:-}" ] && { printf 'quit\n' >&"${LM_DEMO_SERVER[1]}"; } 2>/dev/null
    for i in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  LM_DEMO_SERVER_ID=
}

# The sequence number of a log line that "wait" answered.
lm_demo_seq() {
  sed -n 's/^ok {"seq":\([0-9]*\).*/\1/p' <<<"$1"
}

# A client's install folder $2: hard links to the build's program, its
# libraries, sounds, wizard and test sound in $1. What the client wrote there
# (Data, Messages, its log) stays from run to run.
lm_demo_install() {
  local bin=$1 dir=$2 f
  mkdir -p "$dir"
  find "$dir" -maxdepth 1 \( -name '*.exe' -o -name '*.dll' -o -name test.wav \) -delete
  rm -rf "$dir/Sounds"
  for f in "$bin"/Lumaro.exe "$bin"/TarvoTuning.exe "$bin"/test.wav "$bin"/*.dll; do
    [ -f "$f" ] || continue
    case ${f##*/} in *_test*) continue ;; esac
    ln -f "$f" "$dir/" 2>/dev/null || cp -f "$f" "$dir/" || return 1
  done
  if [ -d "$bin/Sounds" ]; then
    cp -al "$bin/Sounds" "$dir/Sounds" 2>/dev/null || cp -r "$bin/Sounds" "$dir/Sounds" || return 1
  fi
}

# The client's profile and the prefix's settings as a .reg file, on stdout.
#   lm_demo_profile PORT EMAIL PASSWORD RECEIVED-FOLDER ROLE MANAGED
# ROLE "first" keeps the firewall defaults: direct, call control on 1972,
# media in on 1976/1977. ROLE "second" maps its own ports for a client on the
# same host: reachable at 127.0.0.1 with media in on 2976/2977. MANAGED Y
# lets the user's window manager move and decorate the windows.
lm_demo_profile() {
  local port=$1 email=$2 password=$3 received=$4 role=$5 managed=$6
  local esc=${received//\\/\\\\}
  printf 'REGEDIT4\n\n'
  printf '[%s\\Connect3]\n' "$LM_DEMO_PROFILE"
  printf '"Server"="127.0.0.1"\n"Port"=dword:%08x\n' "$port"
  printf '"Eml"="%s"\n"Pwd"="%s"\n"AutoLogon"=dword:00000001\n\n' "$email" "$password"
  printf '[%s\\Answers]\n"Hide"=dword:00000001\n\n' "$LM_DEMO_PROFILE"
  printf '[%s\\Devices]\n"Video"="%s"\n"Audio"="%s"\n"AudioOut"="%s"\n\n' \
    "$LM_DEMO_PROFILE" "$LM_DEMO_CAMERA" "$LM_DEMO_MICROPHONE" "$LM_DEMO_SPEAKERS"
  printf '[%s\\FileTransfer]\n"FileTransferPath"="%s"\n\n' "$LM_DEMO_PROFILE" "$esc"
  if [ "$role" = second ]; then
    # ExternalIP holds what inet_addr gives for 127.0.0.1.
    printf '[%s\\Firewall]\n"AccessMethod"=dword:00000002\n"ExternalIP"=dword:0100007f\n' "$LM_DEMO_PROFILE"
    printf '"CCPort"=dword:%08x\n"VideoInPort"=dword:%08x\n"AudioInPort"=dword:%08x\n\n' 1972 2976 2977
  fi
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"Managed"="%s"\n\n' "$managed"
  printf '[HKEY_CURRENT_USER\\Software\\Wine\\DllOverrides]\n"winemenubuilder.exe"=""\n'
}

# A fresh prefix $2 from the template $1 with the profile file $3 imported;
# ROLE "second" also points the stand-in network source at its own ports.
lm_demo_prefix() {
  local tpl=$1 prefix=$2 reg=$3 role=$4
  if [ -d "$prefix" ]; then
    lm_stop_wineserver "$prefix"
    rm -rf "$prefix"
  fi
  lm_copy_prefix "$tpl" "$prefix"
  [ -f "$prefix/system.reg" ] || { echo "run: copying the template prefix to $prefix failed" >&2; return 1; }
  if [ "$role" = second ]; then
    printf '[LmTestNetSource]\r\nVideoPort=2976\r\nAudioPort=2977\r\n' >>"$prefix/drive_c/windows/win.ini"
  fi
  if ! env -u DISPLAY WINEPREFIX="$prefix" "$LM_WINE_LOADER" regedit /S "$(lm_winpath "$reg")" >/dev/null 2>&1; then
    echo "run: seeding the profile into $prefix failed" >&2
    return 1
  fi
}

# Saves a PNG of the screen to $1 once the window titled $2 shows and the
# screen has stopped changing (two equal captures in a row, at most ~10 s).
lm_demo_screenshot() {
  local shot=$1 title=$2 i tmp
  for i in $(seq 1 150); do
    xwininfo -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable' && break
    sleep 0.2
  done
  if ! xwininfo -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable'; then
    echo "run: no window \"$title\" shows on $DISPLAY" >&2
    return 1
  fi
  tmp=$(mktemp -d)
  for i in $(seq 1 40); do
    import -display "$DISPLAY" -window root "ppm:$tmp/$((i % 2))" 2>/dev/null || break
    [ "$i" -gt 1 ] && cmp -s "$tmp/0" "$tmp/1" && break
    sleep 0.25
  done
  rm -rf "$tmp"
  import -display "$DISPLAY" -window root "png:$shot" && [ -s "$shot" ]
}
