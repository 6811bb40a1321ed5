#!/usr/bin/env bash
# velmora-server under load: connections held, the delay of a real request with 300 silent
# connections open, and resident memory before, during and after a burst of 20 busy clients
# (wrk). Measured, never asserted.
#
#   bench/loopback_load.sh [BUILD_DIR] [SECONDS_AFTER]     (build/default, 60)
#
# VELMORA_SERVER names another velmora-server to measure, such as an older build's.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
probe=$build/bench/loopback_load
server=${VELMORA_SERVER:-$build/server/velmora-server}
for file in "$probe" "$server"; do
  [ -x "$file" ] || { echo "missing $file: build the default preset first" >&2; exit 1; }
done
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)" >&2; exit 1; }
# 300 connections of the client beside the server's own.
ulimit -n 4096 2>/dev/null || true
exec "$probe" "$server" "${2:-60}"
