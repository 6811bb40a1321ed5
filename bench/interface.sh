#!/usr/bin/env bash
# Interface benchmarks (vitest bench, in jsdom): prints the script time of the calls a page
# makes at the sizes a salon reaches. Measured, never asserted.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../app"
exec npx vitest bench --run "$@"
