#!/usr/bin/env bash
# bench: rounds=1
# Memory over a long session, headless: the peak resident memory of one process after 100 and after
# 1,000 restarts of the flight, and after 10 and 120 minutes of game time in one flight, with the
# growth between each pair. Memory that stays flat shows as growth near 0.
#
# Restarts: the pause menu's restart every half second of game (an input-script "send" line each). The long flight: the stock
# flight at 60 frames a second with the gun held, so enemies keep dying and new waves keep coming;
# the jet's own collider is off so it lives to the end. Peak memory is GNU time's maximum resident set
# size; the runs of a round go side by side, since memory does not depend on the machine's load.
# BENCH_MEMORY_RESTARTS and BENCH_MEMORY_MINUTES change the counts (two each, smaller first).
# Usage: bench/rows/50-memory.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
bin="$1/kestrava"
read -r -a restarts <<<"${BENCH_MEMORY_RESTARTS:-100 1000}"
read -r -a minutes <<<"${BENCH_MEMORY_MINUTES:-10 120}"
scratch=${BENCH_SCRATCH:-$(mktemp -d)}
frames_per_restart=30

labels=("flight: peak memory after ${restarts[0]} restarts" "flight: peak memory after ${restarts[1]} restarts"
        "flight: memory growth from ${restarts[0]} to ${restarts[1]} restarts"
        "flight: peak memory after ${minutes[0]} minutes" "flight: peak memory after ${minutes[1]} minutes"
        "flight: memory growth per hour from ${minutes[0]} to ${minutes[1]} minutes")
skip_all() {
  for label in "${labels[@]}"; do bench_skip "$label" "$1"; done
  exit 0
}
[ -x /usr/bin/time ] || skip_all "GNU time is missing (scripts/setup installs it)"
bench_has_options "$bin" --input --set --prefs || skip_all "this build lacks --input, --set or --prefs"

# run NAME ARG...: one headless run in the background; its peak memory (kB) goes to $scratch/NAME.kb.
pids=()
run() {
  local name=$1
  shift
  ( /usr/bin/time -f '%M' -o "$scratch/$name.kb" "$bin" --headless --scene GameScene01 --prefs :memory: --quiet \
      --set 'Player.SphereCollider.enabled=false' "$@" > /dev/null 2>> "$scratch/$name.err" \
    || { echo "bench: $name: $bin exited $?" >&2; cat "$scratch/$name.err" >&2; rm -f "$scratch/$name.kb"; } ) &
  pids+=($!)
}

# Both restart scripts have as many lines as the longer one (the shorter one's extra lines come after
# its last frame), so the growth row leaves the script's own memory out.
for n in "${restarts[@]}"; do
  awk -v n="$n" -v lines="${restarts[1]}" -v every="$frames_per_restart" 'BEGIN {
    for (i = 1; i <= lines; i++)
      if (i <= n) printf "{\"frame\": %d, \"send\": {\"object\": \"MenuPause\", \"message\": \"OnButtonRestartClicked\"}}\n", i * every
      else printf "{\"frame\": %d, \"send\": {\"object\": \"MenuPause\", \"message\": \"OnButtoneResumeClicked\"}}\n", (n + 1 + i) * every
  }' > "$scratch/restarts-$n.jsonl"
  run "restarts-$n" --frames $(((n + 1) * frames_per_restart)) --input "$scratch/restarts-$n.jsonl"
done
echo '{"frame": 1, "key": "Space", "down": true}' > "$scratch/gun.jsonl"
for m in "${minutes[@]}"; do
  run "minutes-$m" --frames $((m * 3600)) --dt 0.0166667 --input "$scratch/gun.jsonl"
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

# mb NAME: the run's peak in MB, or "" when it failed.
mb() { [ -s "$scratch/$1.kb" ] && awk '{ printf "%.1f\n", $1 / 1024 }' "$scratch/$1.kb" || true; }
# row_or_skip LABEL VALUE [UNIT]
row_or_skip() {
  if [ -n "$2" ]; then bench_row "$1" "$2" "${3:-MB}" lower; else bench_skip "$1" "the run failed (see the log)"; fi
}

a=$(mb "restarts-${restarts[0]}"); b=$(mb "restarts-${restarts[1]}")
row_or_skip "${labels[0]}" "$a"
row_or_skip "${labels[1]}" "$b"
row_or_skip "${labels[2]}" "$([ -n "$a" ] && [ -n "$b" ] && awk -v a="$a" -v b="$b" 'BEGIN { printf "%.1f\n", b - a }' || true)"

a=$(mb "minutes-${minutes[0]}"); b=$(mb "minutes-${minutes[1]}")
row_or_skip "${labels[3]}" "$a"
row_or_skip "${labels[4]}" "$b"
row_or_skip "${labels[5]}" "$([ -n "$a" ] && [ -n "$b" ] && awk -v a="$a" -v b="$b" -v m0="${minutes[0]}" -v m1="${minutes[1]}" \
                               'BEGIN { printf "%.2f\n", (b - a) * 60 / (m1 - m0) }' || true)" MB/h
