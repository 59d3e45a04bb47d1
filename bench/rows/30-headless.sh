#!/usr/bin/env bash
# Headless frame cost: each scene of the build one minute of game at 60 frames a second, seed 7, no
# input, no trace; the flight also with its 99th-percentile frame and the start-up to its first frame.
# The flight plays as it stands, waves and all (the jet flies on alone until it is shot down).
# Usage: bench/rows/30-headless.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
bin="$1/kestrava"
frames=${BENCH_HEADLESS_FRAMES:-3600}

if ! bench_has_options "$bin" --stats --headless; then
  bench_skip "headless frames" "this build has no --stats"
  exit 0
fi

# The scenes of the build's own data.
data="$(bench_source_dir "$1")/data"
scenes=$(sed -n 's/.*"scenes"[[:space:]]*:[[:space:]]*\[\(.*\)\].*/\1/p' "$data/build.json" | tr -d '" ' | tr ',' ' ')

for scene in $scenes; do
  if ! stats=$(bench_stats "$bin" --scene "$scene" --frames "$frames" --seed 7); then
    bench_skip "headless $scene, median frame" "the run failed (see the log)"
    continue
  fi
  bench_row "headless $scene, median frame" "$(bench_field medianFrameMs "$stats")" ms lower
  if [ "$scene" = GameScene01 ]; then
    bench_row "headless $scene, 99th-percentile frame" "$(bench_field p99FrameMs "$stats")" ms lower
    bench_row "headless $scene, start to first frame" "$(bench_field firstFrameMs "$stats")" ms lower
  fi
done
