#!/usr/bin/env bash
# The browser build in headless Chromium (WebGL 2 on SwiftShader, the CPU's renderer), as a phone's
# browser at 960x540: the download's size, raw and gzip-compressed (index.html, .js, .wasm, .data), the
# time from asking for the page to its first frame (the splash) and to the main menu's first frame,
# and the flight's frames per second under touch input. The desktop's figures for the same things are
# the windowed rows (20-windowed.sh) of the same table.
# The web build is the one of the build folder's own source tree (its build-web/, made by make web);
# without it or without Chromium every row says "not measurable".
# Usage: bench/rows/25-browser.sh BUILD_DIR
set -uo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
web="$(bench_source_dir "$1")/build-web"
rows=("browser: download, uncompressed" "browser: download, gzip" "browser: page to first frame"
      "browser: page to first main-menu frame" "browser: flight, frames per second (SwiftShader)")
skip_all() {
  for label in "${rows[@]}"; do bench_skip "$label" "not measurable: $1"; done
  exit 0
}
[ -e "$web/index.wasm" ] || skip_all "no web build in $web (make web)"
command -v chromium > /dev/null || [ -n "${CHROMIUM:-}" ] || skip_all "no chromium (make web-test installs it)"
out=$(bash scripts/web/test.sh "$web" --bench 2>&1)
code=$?
echo "$out" >&2
figures=$(grep '"downloadBytes"' <<<"$out" | tail -n 1)
[ $code -eq 0 ] && [ -n "$figures" ] || skip_all "the browser run failed (bench.log)"
mb() { awk -v b="$1" 'BEGIN { printf "%.2f", b / 1048576 }'; }
bench_row "${rows[0]}" "$(mb "$(bench_field downloadBytes "$figures")")" MB lower
bench_row "${rows[1]}" "$(mb "$(bench_field downloadGzipBytes "$figures")")" MB lower
bench_row "${rows[2]}" "$(bench_field firstFrameMs "$figures")" ms lower
bench_row "${rows[3]}" "$(bench_field firstMenuFrameMs "$figures")" ms lower
bench_row "${rows[4]}" "$(awk -v f="$(bench_field flightFps "$figures")" 'BEGIN { printf "%.1f", f }')" fps higher
