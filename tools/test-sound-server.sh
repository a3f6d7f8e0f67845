# Sourced by test.sh: gives the tests' real sound path a server to play to.
#
# When no PulseAudio server is there, one is started for this run only: in
# user mode, with a null sink (nothing reaches a speaker), its socket, cookie,
# runtime and home folders in one private temporary folder, and an idle exit
# time so that it goes away by itself should the run be killed. test.sh stops
# it and removes the folder when the run ends. Nothing outside that folder is
# touched. A server that cannot start never fails the run: the real-path test
# then skips and says why. `tvq_start_sound_server private` starts one of its
# own even when the user's server runs (tools/bench plays real sound to it).

tvq_sound_dir=""

tvq_start_sound_server() {
  if [ "${1:-}" != private ] &&
     { [ -n "${PULSE_SERVER:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; }; then
    return 0  # the user's own server; the tests play only silence through it
  fi
  unset PULSE_SERVER
  if ! tvq_sound_dir=$(mktemp -d "${TMPDIR:-/tmp}/tvq-sound.XXXXXX") ||
     ! mkdir -m 700 "$tvq_sound_dir/runtime" "$tvq_sound_dir/home"; then
    echo "No private folder for a sound server: the real sound path test will be skipped."
    return 0
  fi
  # Clients look for their runtime folder and cookie here, not in $HOME.
  export PULSE_RUNTIME_PATH="$tvq_sound_dir/runtime/pulse" PULSE_COOKIE="$tvq_sound_dir/cookie"
  if ! command -v pulseaudio >/dev/null; then
    echo "No PulseAudio installed: the real sound path test will be skipped."
    return 0
  fi
  local socket="$tvq_sound_dir/native"
  if ! tvq_in_sound_dir pulseaudio --daemonize=yes --exit-idle-time=300 --system=false -n \
      --load="module-null-sink sink_name=tvq_null" \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$socket" \
      --log-target="file:$tvq_sound_dir/server.log"; then
    echo "PulseAudio could not start: the real sound path test will be skipped."
    tail -n 5 "$tvq_sound_dir/server.log" 2>/dev/null | sed 's/^/  /' || true
    return 0
  fi
  export PULSE_SERVER="unix:$socket"
  local i
  for i in $(seq 50); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "PulseAudio does not answer: the real sound path test will be skipped."
}

tvq_stop_sound_server() {
  [ -n "$tvq_sound_dir" ] || return 0
  local pid i
  pid=$(cat "$tvq_sound_dir/runtime/pulse/pid" 2>/dev/null || true)
  tvq_in_sound_dir pulseaudio --kill >/dev/null 2>&1 || true
  # The server writes into its folders as it ends: let it go first.
  for i in $(seq 50); do
    tvq_process_lives "$pid" || break
    sleep 0.1
  done
  rm -rf "$tvq_sound_dir"
  tvq_sound_dir=""
}

# Runs the server side with its home and runtime folders in the private folder.
tvq_in_sound_dir() {
  env HOME="$tvq_sound_dir/home" XDG_CONFIG_HOME="$tvq_sound_dir/home/.config" \
      XDG_RUNTIME_DIR="$tvq_sound_dir/runtime" "$@"
}

# Whether a process runs (an ended one waiting to be reaped does not).
tvq_process_lives() {
  [ -n "$1" ] && [ -r "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null
}
