#!/usr/bin/env bash
# bench: rounds=1
# Balancing: how fair the fight is, measured with the runner's scripted pilots (--autopilot). Each
# pilot, novice and skilled, flies the first flight headless over BALANCE_SEEDS seeds (default 20)
# until its jet goes down or BALANCE_FRAMES frames (default 18000, five minutes) have passed. Rows per
# pilot: the median time until the jet went down (a flight still going at the end counts as its
# length), in how many flights the first enemy aircraft fell within the first minute, enemy aircraft
# shot down per minute flown, where the hits on the jet came from (front: within 45 degrees of the
# nose, side, behind: beyond 135 degrees; shares of all hits) and how many flights ended with an enemy
# ramming the jet. A flight ends "shot down" (a bullet or a missile), "rammed", "crashed" (into the
# ground or a rock, or too low over it) or is still "flying" at the end. The bench log gets a line per
# flight and a summary per pilot.
# Usage: bench/rows/60-balance.sh BUILD_DIR. BALANCE_JOBS (default 4) runs that many flights at once;
# BALANCE_ARGS adds options to every flight (e.g. --set overrides, to try scene values before writing
# them into the data).
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
bin="$1/kestrava"
seeds=${BALANCE_SEEDS:-20}
frames=${BALANCE_FRAMES:-18000}
jobs=${BALANCE_JOBS:-4}
scratch=${BENCH_SCRATCH:-$(mktemp -d)}
pilots="novice skilled"
labels=("median survival" "flights with a kill in the first minute" "kills per minute" "hits from the front"
        "hits from the side" "hits from behind" "flights ended by a ram")

skip_all() {
  for pilot in $pilots; do
    for label in "${labels[@]}"; do bench_skip "balance $pilot: $label" "$1"; done
  done
  exit 0
}
bench_has_options "$bin" --autopilot || skip_all "this build has no --autopilot"
command -v jq >/dev/null || skip_all "needs jq (scripts/setup installs it)"

# One flight: its summary as one JSON line in $scratch/PILOT-SEED.json.
fly() {
  local pilot=$1 seed=$2 out="$scratch/$1-$2"
  "$bin" --headless --scene GameScene01 --autopilot "$pilot" --seed "$seed" --frames "$frames" \
    --prefs :memory: --quiet --dump-prefs --trace "$out.trace" ${BALANCE_ARGS:-} \
    --watch Player.HealthScript.health '*.ScoreController.xpCount' Player.HitRecorder.hitsFromFront \
            Player.HitRecorder.hitsFromSide Player.HitRecorder.hitsFromBehind Player.HitRecorder.missileHits \
            Player.HitRecorder.rams Player.HitRecorder.hits >"$out.prefs"
  # How it ended, from the death frame: a ram among that frame's hits, else a hit, else the ground.
  jq -cn --arg pilot "$pilot" --argjson seed "$seed" --slurpfile prefs "$out.prefs" '
    def n(k): (.[k] // 0);
    ($prefs[0] // {}) as $p
    | reduce (inputs | select(.watch)) as $l ({down: null, last: 0, firstKill: null, w: {}, before: {}};
        .last = $l.time
        | if .down == null then .before = .w | .w = $l.watch else . end
        | if .down == null and ($l.watch["Player.HealthScript.health"] // 1) <= 0 then .down = $l.time else . end
        | if .firstKill == null and ($l.watch["*.ScoreController.xpCount"] // 0) > 0 then .firstKill = $l.time else . end)
    | {pilot: $pilot, seed: $seed, survived: (.down // .last), down: (.down != null), firstKill,
       kills: (($p.helicopterCount // 0) + ($p.f117Count // 0) + ($p.f17Count // 0) + ($p.s37Count // 0)),
       front: (.w | n("Player.HitRecorder.hitsFromFront")), side: (.w | n("Player.HitRecorder.hitsFromSide")),
       behind: (.w | n("Player.HitRecorder.hitsFromBehind")), missiles: (.w | n("Player.HitRecorder.missileHits")),
       end: (if .down == null then "flying"
             elif (.w | n("Player.HitRecorder.rams")) > (.before | n("Player.HitRecorder.rams")) then "rammed"
             elif (.w | n("Player.HitRecorder.hits")) > (.before | n("Player.HitRecorder.hits")) then "shot down"
             else "crashed" end)}' "$out.trace" >"$out.json"
  rm -f "$out.trace" "$out.prefs"
}
export -f fly
export bin frames scratch

for pilot in $pilots; do
  seq 1 "$seeds" | xargs -P "$jobs" -I{} bash -c 'fly "$0" "$1"' "$pilot" {}
  cat "$scratch/$pilot"-*.json
  summary=$(cat "$scratch/$pilot"-*.json | jq -cs '
    def median: sort | if length % 2 == 1 then .[length / 2 | floor] else (.[length / 2 - 1] + .[length / 2]) / 2 end;
    def share(k): if (map(.front + .side + .behind) | add) == 0 then 0
                  else (map(k) | add) * 100 / (map(.front + .side + .behind) | add) | round end;
    {median: (map(.survived) | median | . * 10 | round / 10),
     shortest: (map(.survived) | min | floor), longest: (map(.survived) | max | floor),
     early: (map(select(.firstKill != null and .firstKill < 60)) | length),
     kpm: ((map(.kills) | add) / ((map(.survived) | add) / 60) | . * 100 | round / 100),
     front: share(.front), side: share(.side), behind: share(.behind),
     hits: (map(.front + .side + .behind) | add), missiles: (map(.missiles) | add),
     rammed: (map(select(.end == "rammed")) | length),
     ends: (group_by(.end) | map("\(.[0].end) \(length)") | join(", "))}')
  f() { bench_field "$1" "$summary"; }
  echo "balance $pilot over $seeds seeds: survival median $(f median) s ($(f shortest)-$(f longest)), first kill inside a minute in $(f early), $(f kpm) kills a minute, hits $(f hits) ($(f front)% front, $(f side)% side, $(f behind)% behind; $(f missiles) missiles), ends: $(jq -r .ends <<<"$summary")"
  bench_row "balance $pilot: median survival" "$(f median)" s higher
  bench_row "balance $pilot: flights with a kill in the first minute" "$(f early)" "of $seeds" higher
  bench_row "balance $pilot: kills per minute" "$(f kpm)" "/min" higher
  bench_row "balance $pilot: hits from the front" "$(f front)" "% of hits" higher
  bench_row "balance $pilot: hits from the side" "$(f side)" "% of hits" lower
  bench_row "balance $pilot: hits from behind" "$(f behind)" "% of hits" lower
  bench_row "balance $pilot: flights ended by a ram" "$(f rammed)" "of $seeds" lower
done
