#!/usr/bin/env bash
# bench: rounds=1
# The Google Benchmark suite (kestrava_bench, bench/*.cpp): one row per benchmark, its real time.
# Google Benchmark repeats each one until its timing settles, so one round is enough.
# Usage: bench/rows/90-micro.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
bin="$1/kestrava_bench"

if [ ! -x "$bin" ]; then
  bench_skip "benchmarks" "$bin is missing"
  exit 0
fi

# The console report, one line a benchmark: NAME TIME UNIT CPU UNIT ITERATIONS [counters], or
# NAME ERROR OCCURRED: 'why' for one that skipped itself. (The CSV report cannot take benchmarks with
# different counters.)
"$bin" --benchmark_min_time="${BENCH_MICRO_MIN_TIME:-0.3}" --benchmark_color=false 2>/dev/null |
  awk '
    /^-+$/ { dashes++; next }
    dashes < 2 { next }
    $2 == "ERROR" { printf "skip\tbenchmark %s\tit skipped itself\n", $1; next }
    $3 ~ /^(ns|us|ms|s)$/ {   # in microseconds, so that two builds compare whatever unit each chose
      scale = $3 == "ns" ? 0.001 : $3 == "ms" ? 1000 : $3 == "s" ? 1000000 : 1
      printf "row\tbenchmark %s\t%.6g\tus\tlower\n", $1, $2 * scale
    }'
