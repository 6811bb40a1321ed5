#!/usr/bin/env bash
# with_display.sh COMMAND...: runs COMMAND on a virtual display of its own and answers its status.
#
# Xvfb picks a free display itself (-displayfd), so runs started together, from this tree or
# another, never race for one number as `xvfb-run -a` does.
set -uo pipefail

screen=${VELMORA_XVFB_SCREEN:-1600x1000x24}
ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!

stop_server() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -f "$ready"
}
trap stop_server EXIT

# Xvfb writes the number once it accepts clients.
for _ in $(seq 1 300); do
  [ -s "$ready" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
display=$(tr -d '[:space:]' <"$ready")
if [ -z "$display" ]; then
  echo "with_display: Xvfb did not start" >&2
  exit 1
fi

DISPLAY=":$display" "$@"
