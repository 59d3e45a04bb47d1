#!/usr/bin/env bash
# The enemy curve: the flight's headless frame with 6, 100, 400 and 1,000 enemy aircraft in the air.
# The enemies (the four kinds in turn) are spawned on frame 0 on rings 120 to 270 units around the
# jet, at heights across their band, and chase it for 20 seconds of game time. The waves are held off,
# the range volume is left out and the jet's own collider is off, so the jet lives through every run
# and what is measured is the enemies: their flight, guns and missiles, their contacts and their
# scenery monitors. Then what each enemy adds to the frame, and how that grows: 1 is linear, 10 would
# mean the cost of each enemy grows with their number (all pairs).
# Usage: bench/rows/40-enemies.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
bin="$1/kestrava"
frames=${BENCH_ENEMY_FRAMES:-1200}
counts=${BENCH_ENEMY_COUNTS:-6 100 400 1000}
scratch=${BENCH_SCRATCH:-$(mktemp -d)}

if ! bench_has_options "$bin" --stats --input --set; then
  for n in $counts; do bench_skip "enemies $n, median frame" "this build has no --stats"; done
  exit 0
fi

script_for() {
  awk -v n="$1" 'BEGIN {
    print "{\"frame\": 0, \"set\": {\"watch\": \"Range.active\", \"value\": false}}"
    print "{\"frame\": 0, \"set\": {\"watch\": \"Player.SphereCollider.enabled\", \"value\": false}}"
    split("Enemy_Helicopter Enemy_F117 Enemy_F17 Enemy_S37", kinds, " ")
    for (i = 0; i < n; i++) {
      a = i * 2.39996; r = 120 + (i % 7) * 25   # golden-angle spread over seven rings
      printf "{\"frame\": 0, \"spawn\": {\"template\": \"%s\", \"position\": [%.2f, %.2f, %.2f], \"euler\": [0, %.1f, 0]}}\n",
             kinds[i % 4 + 1], sin(a) * r, 30 + (i % 11) * 9, -200 + cos(a) * r, (i * 137.5) % 360
    }
  }'
}

declare -A median
for n in $counts; do
  script="$scratch/enemies-$n.jsonl"
  script_for "$n" > "$script"
  if ! stats=$(bench_stats "$bin" --scene GameScene01 --frames "$frames" --seed 7 --input "$script" \
                 --set '*.SpawnPointController.maximumEnemyNumber=0'); then
    bench_skip "enemies $n, median frame" "the run failed (see the log)"
    continue
  fi
  median[$n]=$(bench_field medianFrameMs "$stats")
  bench_row "enemies $n, median frame" "${median[$n]}" ms lower
done

# What each enemy adds to the frame, the smallest count taken as the flight's own cost.
read -r -a list <<<"$counts"
for n in "${list[@]:1}"; do
  [ -n "${median[$n]:-}" ] && [ -n "${median[${list[0]}]:-}" ] || continue
  bench_row "enemies $n, cost per enemy" \
    "$(awk -v t="${median[$n]}" -v t0="${median[${list[0]}]}" -v n="$n" -v n0="${list[0]}" 'BEGIN { printf "%.3g\n", (t - t0) / (n - n0) * 1000 }')" us lower
done

# Cost per enemy at the largest count over that at the second smallest: (t_max - t_min) / (n_max -
# n_min) over (t_2 - t_min) / (n_2 - n_min).
if [ "${#list[@]}" -ge 3 ] && [ -n "${median[${list[0]}]:-}" ] && [ -n "${median[${list[1]}]:-}" ] &&
   [ -n "${median[${list[-1]}]:-}" ]; then
  growth=$(awk -v t0="${median[${list[0]}]}" -v t1="${median[${list[1]}]}" -v tn="${median[${list[-1]}]}" \
               -v n0="${list[0]}" -v n1="${list[1]}" -v nn="${list[-1]}" 'BEGIN {
    a = (t1 - t0) / (n1 - n0); b = (tn - t0) / (nn - n0)
    if (a <= 0) print "nan"; else printf "%.2f\n", b / a }')
  bench_row "enemies: cost per enemy at ${list[-1]} over at ${list[1]} (1 = linear)" "$growth" x lower
fi
