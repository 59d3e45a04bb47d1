#!/usr/bin/env bash
# Reading the flight: headless starts to the end of the first frame (--stats' firstFrameMs) of the
# flight and of the splash, the median of several starts each, and their difference, which is what
# opening GameScene01 costs (its models, the terrain's collision tree, templates, every start) with
# the program's own start (libraries, the runner) taken out.
# Usage: bench/rows/35-loading.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
bin="$1/kestrava"
starts=${BENCH_LOADING_STARTS:-9}

if ! bench_has_options "$bin" --stats --headless; then
  bench_skip "reading the flight" "this build has no --stats"
  exit 0
fi

first_frame() {   # SCENE: the median firstFrameMs of $starts starts
  for ((i = 0; i < starts; i++)); do
    bench_field firstFrameMs "$(bench_stats "$bin" --scene "$1" --frames 1 --seed 7)"
  done | bench_median
}

if ! flight=$(first_frame GameScene01) || ! splash=$(first_frame Splash); then
  bench_skip "reading the flight" "the run failed (see the log)"
  exit 0
fi
bench_row "headless start to first frame, GameScene01 (median of $starts)" "$flight" ms lower
bench_row "headless start to first frame, Splash (median of $starts)" "$splash" ms lower
bench_row "reading the flight (GameScene01 over Splash)" "$(awk -v a="$flight" -v b="$splash" 'BEGIN { printf "%.1f", a - b }')" ms lower
