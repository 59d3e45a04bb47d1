#!/usr/bin/env bash
# Random play over every scene and platform, many seeds, until FRAMES frames have run (make soak runs
# it on the sanitizer build). Every run must end normally (exit 0, no sanitizer report); a failed run
# is printed with the command that replays it, and its input script is kept in the work folder.
#
#   tools/soak.sh BINARY [FRAMES] [JOBS]      FRAMES defaults to 1000000, JOBS to the cores
set -uo pipefail

binary=${1:?usage: tools/soak.sh BINARY [FRAMES] [JOBS]}
total=${2:-1000000}
jobs=${3:-$(nproc 2>/dev/null || echo 2)}
per_run=20000
scenes=(Splash MainMenu GameScene01 Missions)
platforms=(linux windows webgl android ios)
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrava-soak.XXXXXX")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

start=$(date +%s)
echo "soak: random play in runs of up to $per_run frames on $binary, $jobs at a time, until $total frames (work folder $work)"

one_run() {   # index: a seed, a scene and a platform of its own
    local i=$1 seed=$((1000 + $1))
    local scene=${scenes[$(( i % ${#scenes[@]} ))]} platform=${platforms[$(( (i / ${#scenes[@]}) % ${#platforms[@]} ))]}
    local tag="run$i"
    "$binary" --headless --quiet --prefs :memory: --scene "$scene" --platform "$platform" --frames "$per_run" \
        --random-play "$seed" --record-input "$work/$tag.jsonl" > /dev/null 2> "$work/$tag.err"
    echo "$? $seed $scene $platform $tag" > "$work/$tag.result"
}

frames=0 lines=0 taps=0 sends=0 refused=0 failed=0 runs=0
# Adds up one finished run, or prints why it failed.
tally() {   # tag
    local code seed scene platform tag summary f l t s r
    read -r code seed scene platform tag < "$work/$1.result"
    runs=$((runs + 1))
    summary=$(grep -o 'random play (seed [0-9]*): .*' "$work/$tag.err" | tail -1)
    if [ "$code" -ne 0 ] || [ -z "$summary" ] || grep -q 'ERROR: \(Address\|Leak\)Sanitizer\|runtime error:' "$work/$tag.err"; then
        failed=$((failed + 1))
        echo "soak: FAILED (exit $code) seed $seed, $scene on $platform:"
        grep -v '^$' "$work/$tag.err" | head -20 | sed 's/^/    /'
        echo "    again: $binary --headless --prefs :memory: --scene $scene --platform $platform --frames $per_run --random-play $seed"
        echo "    its input: $work/$tag.jsonl (replays with --input)"
        return
    fi
    read -r f l t s r < <(echo "$summary" | sed -E 's/.*: ([0-9]+) frames, ([0-9]+) lines \(([0-9]+) taps, ([0-9]+) sends\), ([0-9]+) refused/\1 \2 \3 \4 \5/')
    frames=$((frames + f)) lines=$((lines + l)) taps=$((taps + t)) sends=$((sends + s)) refused=$((refused + r))
    rm -f "$work/$tag.jsonl"
}

i=0
while [ "$frames" -lt "$total" ] && [ "$failed" -eq 0 ]; do
    batch=()
    for ((k = 0; k < jobs; k++)); do
        one_run "$i" &
        batch+=("run$i")
        i=$((i + 1))
    done
    wait
    for tag in "${batch[@]}"; do tally "$tag"; done
done
seconds=$(( $(date +%s) - start ))
echo "soak: $runs runs, $failed failed; $frames frames, $lines input lines ($taps taps, $sends messages, $refused refused by the game); ${seconds} s, $(( frames / (seconds > 0 ? seconds : 1) )) frames/s"
if [ "$failed" -eq 0 ]; then rm -rf "$work"; exit 0; fi
exit 1
