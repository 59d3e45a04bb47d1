#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build (make fuzz) for SECONDS, starting from the checked-in corpus
# and growing a work corpus beside the build. A crash or a fault a target reports stops that target;
# libFuzzer keeps the input as crash-* in the work folder, and the script fails.
#
#   tools/fuzz.sh FUZZ_BUILD [SECONDS]
set -uo pipefail

build=${1:?usage: tools/fuzz.sh FUZZ_BUILD [SECONDS]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
for target in inputScript sceneData settingsKeys; do
    work="$build/fuzz-work/$target"
    mkdir -p "$work/corpus"
    log="$build/fuzz-work/$target.log"
    (cd "$work" && "$here/$build/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
        -print_final_stats=1 corpus "$here/tests/fuzz/corpus/$target") > "$log" 2>&1
    code=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
    size=$(ls "$work/corpus" | wc -l)
    if [ "$code" -ne 0 ]; then
        failed=1
        echo "fuzz: $target FAILED after ${runs:-?} inputs (log $log):"
        grep -E 'ERROR|fuzz target|SUMMARY|Test unit written' "$log" | head -10 | sed 's/^/    /'
        echo "    the input is in $work; replay it with $build/fuzz_$target FILE, or keep it in tests/fuzz/corpus/$target/"
    else
        echo "fuzz: $target: ${runs:-?} inputs in ${seconds} s, coverage ${cov:-?} edges, work corpus $size inputs"
    fi
done
exit $failed
