#!/usr/bin/env bash
# The windowed rows of the bench table alone (bench/rows/20-windowed.sh), for one build folder or for
# two side by side: frames per second of the menu and the flight, the time to the first frame of the
# splash and of a flight, the peak memory of a flight.
# Usage: bench/windowed.sh BUILD_DIR [OTHER_BUILD_DIR]   (BENCH_ROUNDS sets the rounds, default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH_ONLY=windowed exec bench/run_all.sh "$@"
