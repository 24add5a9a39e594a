#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb, 1024x768, 24 bits),
# so test programs that draw can run side by side: each has its own pointer,
# input grab and screen to read back. The server picks a free display number
# itself (-displayfd), which two runs starting at once cannot both take, and
# admits only holders of a cookie made for this run.
#   own_display.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

work="$(mktemp -d "${TMPDIR:-/tmp}/mt7-display.XXXXXX")"
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

# The server reads every cookie of its file whatever display it names; the
# client's file gets the cookie under the number the server chose.
cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
touch "$work/server" "$work/client"
xauth -q -f "$work/server" add :0 . "$cookie"

# -noreset: by default the server resets when its last client leaves and
# refuses connections for that moment, which a test opening the display
# right after the previous one closed it would meet.
coproc XVFB { exec Xvfb -displayfd 1 -auth "$work/server" -nolisten tcp -noreset \
  -screen 0 1024x768x24 2>"$work/log"; }
server=$XVFB_PID
number=
if ! read -r -t 30 -u "${XVFB[0]}" number || [ -z "$number" ]; then
  echo "own_display.sh: the virtual X server did not start:" >&2
  cat "$work/log" >&2
  exit 1
fi

export DISPLAY=":$number" XAUTHORITY="$work/client"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
status=0
"$@" || status=$?
exit "$status"
