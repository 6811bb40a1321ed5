#!/usr/bin/env bash
# The desktop program's start time against a bare WebKitGTK window showing one static page, and
# the entry screen's CPU use at rest. Measured, never asserted.
#
#   bench/desktop_start.sh [BUILD_DIR] [RUNS]     (build/default, 5)
#
# Start time: seconds from starting the process to the first form drawn, runs interleaved.
# `bare` is a default WebKitGTK window; `bare-cpu` the same window with the program's painting
# choice (no composited layers when the machine has no GPU), which shows what the page itself
# costs.
# Cold runs start on empty data and cache folders, warm runs again on the folders of the cold
# run before them. CPU: velmora's UI process and its web process, % of one core over 10 s,
# from 15 s after the web process started, when the opening motion of the entry screen is over.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
runs=${2:-5}
probe=$build/bench/desktop_start_probe
program=$build/host/velmora
for file in "$probe" "$program"; do
  [ -x "$file" ] || { echo "missing $file: build the default preset first" >&2; exit 1; }
done

# A display of its own, unless one was given.
if [ -z "${DISPLAY:-}" ]; then
  exec "$root/tests/host/smoke/with_display.sh" "$0" "$build" "$runs"
fi

work=$(mktemp -d /tmp/velmora-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# start_time SIDE HOME: prints the seconds to the form drawn.
start_time() {
  "$probe" "$1" "$2" "$(date +%s.%N)" 2>/dev/null | tail -n 1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A times
declare -A medians
# RUNS 0 measures the CPU use only.
if [ "$runs" -gt 0 ]; then
  for round in $(seq 1 "$runs"); do
    for side in velmora bare bare-cpu; do
      home=$work/$side-$round
      mkdir -p "$home"
      times[$side-cold]+="$(start_time "$side" "$home") "
      times[$side-warm]+="$(start_time "$side" "$home") "
    done
    rm -rf "$work"/*-"$round"
  done

  echo "start to first form drawn, seconds ($runs runs each, interleaved)"
  printf '%-8s %-5s %-8s %s\n' side kind median runs
  for kind in cold warm; do
    for side in velmora bare bare-cpu; do
      values=${times[$side-$kind]}
      medians[$side-$kind]=$(tr ' ' '\n' <<<"$values" | grep . | median)
      printf '%-8s %-5s %-8s %s\n' "$side" "$kind" "${medians[$side-$kind]}" "$values"
    done
  done
  for kind in cold warm; do
    for side in bare bare-cpu; do
      awk -v v="${medians[velmora-$kind]}" -v b="${medians[$side-$kind]}" -v k="$kind" -v s="$side" \
        'BEGIN { printf "ratio velmora/%s %s: %.2fx\n", s, k, v / b }'
    done
  done
fi

# ---- CPU at rest on the entry screen ----

# ticks PID: user + system clock ticks the process has used so far.
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

# web_process PID: the web content process below PID, wherever it sits in the tree.
web_process() {
  ps -e -o pid=,ppid=,comm= | awk -v top="$1" '
    { parent[$1] = $2; name[$1] = $3 }
    END {
      for (p in name) {
        if (name[p] !~ /^WebKitWebProces/) continue
        for (up = parent[p]; up > 1; up = parent[up]) if (up == top) { print p; exit }
      }
    }'
}

home=$work/cpu
mkdir -p "$home"
XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache "$program" 2>/dev/null &
ui=$!
web=
for _ in $(seq 1 300); do
  web=$(web_process "$ui")
  [ -n "$web" ] && break
  sleep 0.1
done
# The entry screen up and settled.
sleep 15
hz=$(getconf CLK_TCK)
ui0=$(ticks "$ui")
web0=$(ticks "${web:-0}")
sleep 10
ui1=$(ticks "$ui")
web1=$(ticks "${web:-0}")
kill -TERM "$ui"
wait "$ui" || true
echo "entry screen at rest, % of one core over 10 s"
awk -v u=$((ui1 - ui0)) -v w=$((web1 - web0)) -v hz="$hz" 'BEGIN {
  printf "ui process  %.1f%%\nweb process %.1f%%\ntogether    %.1f%%\n",
    100 * u / hz / 10, 100 * w / hz / 10, 100 * (u + w) / hz / 10 }'
