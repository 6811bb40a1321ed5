#!/usr/bin/env bash
# The desktop program's peak resident memory while a large backup is made, opened and restored in
# its window, beside the file's size: the desktop round trip of tests/host at a larger size.
# Measured, never asserted.
#
#   bench/desktop_backup.sh [BUILD_DIR] [MiB of photos]     (build/default, 300)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
photos=${2:-300}
run=$build/tests/host/host_backup_round_trip
[ -x "$run" ] || { echo "missing $run: build the default preset with tests first" >&2; exit 1; }

# The run's step lines, the core's slow answers and the figures; GTK's settings chatter is not.
"$root/tests/host/smoke/with_display.sh" "$run" "$photos" 2>&1 | grep -v -e 'dconf' -e '^$'
