#!/usr/bin/env bash
# Windowed frames: the game in a real window at 1280x720 with vsync off, as a player's machine draws
# it. Frames per second of the main menu, and of the flight with the Mesa software renderer limited to
# 2 threads (what a 2-core machine gets) and to 15, and of the flight with effects in view (2 threads); the time from the program's start to its first
# frame on screen, for the splash and for a flight; the peak resident memory of a flight, of the
# one-triangle program that is the floor under it (bench/floor: a window and context like the game's),
# and the flight's peak above that floor, which is the game's own.
# Without a display (no DISPLAY) the runs go to a virtual one (Xvfb) that the script starts and stops.
# Usage: bench/rows/20-windowed.sh BUILD_DIR
#
# Frames per second are 1000 / the median frame time of the game's --stats line (frames timed from
# one frame's start to the next, the buffer swap included), so the first frame, which compiles shaders,
# does not weigh on it. The starts are timed after one warm-up start has filled Mesa's shader cache, as
# a player's second start finds it; a start's row is the median of BENCH_WINDOW_STARTS (default 5)
# of them, since one start on a shared machine moves by a fifth from one run to the next. Peak memory
# is GNU time's maximum resident set size. The floor is the same for every build (it is the
# platform's): BUILD_DIR's kestrava_gl_floor, else BENCH_FLOOR's (run_all.sh sets it to the first
# build folder's). BENCH_WINDOW_FRAMES (default 300) sets the length of the frame-rate runs.
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib.sh
bin="$1/kestrava"
frames=${BENCH_WINDOW_FRAMES:-300}
starts=${BENCH_WINDOW_STARTS:-5}
scratch=${BENCH_SCRATCH:-$(mktemp -d)}
rows=("main menu, frames per second, 2 renderer threads" "flight, frames per second, 2 renderer threads"
      "flight, frames per second, 15 renderer threads" "splash, start to first frame on screen"
      "flight, start to first frame on screen" "flight, peak resident memory"
      "flight with explosions, smoke and missile trails, frames per second, 2 renderer threads"
      "one-triangle GL program (the floor), peak resident memory" "flight, peak resident memory above the floor")
floor="$1/kestrava_gl_floor"
[ -x "$floor" ] || floor="${BENCH_FLOOR:-}"

skip_all() {
  for label in "${rows[@]}"; do bench_skip "$label" "$1"; done
  exit 0
}
bench_has_options "$bin" --stats --vsync --window || skip_all "this build has no --stats, --vsync or --window"
[ -x /usr/bin/time ] || skip_all "GNU time is missing (scripts/setup installs it)"

# ---------------------------------------------------------------- a display
xvfb_pid=""
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true' EXIT
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb > /dev/null || skip_all "no display and no Xvfb (scripts/setup installs it)"
  for n in $(seq 140 199); do
    { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp > "$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      export DISPLAY=":$n"
      break
    fi
    xvfb_pid=""
  done
  [ -n "${DISPLAY:-}" ] || skip_all "no display and Xvfb would not start"
fi

# ---------------------------------------------------------------- one run
# run THREADS ARG...: one windowed run; its stats line goes to $scratch/stats, its peak memory (kB) to $scratch/mem.
run() {
  local threads=$1
  shift
  if ! LP_NUM_THREADS=$threads /usr/bin/time -f '%M' -o "$scratch/mem" "$bin" --window 1280x720 --vsync off \
      --prefs :memory: --seed 7 --quiet --stats "$@" > "$scratch/out" 2> "$scratch/err"; then
    echo "bench: $bin $* failed:" >&2
    cat "$scratch/err" >&2
    return 1
  fi
  grep '"medianFrameMs"' "$scratch/out" | tail -n 1 > "$scratch/stats"
}
fps() { awk -v m="$(bench_field medianFrameMs "$(cat "$scratch/stats")")" 'BEGIN { printf "%.1f\n", 1000 / m }'; }

if run 2 --scene MainMenu --frames "$frames"; then bench_row "${rows[0]}" "$(fps)" fps higher; else bench_skip "${rows[0]}" "the run failed (see the log)"; fi
if run 2 --scene GameScene01 --frames "$frames"; then
  bench_row "${rows[1]}" "$(fps)" fps higher
  flight_kb=$(tail -n 1 "$scratch/mem")
  bench_row "${rows[5]}" "$(awk '{ printf "%.0f\n", $1 / 1024 }' <<<"$flight_kb")" MB lower
  # The floor right after the flight, so both peaks see the same machine.
  if [ -z "$floor" ] || [ ! -x "$floor" ]; then
    bench_skip "${rows[7]}" "no kestrava_gl_floor in this build or in BENCH_FLOOR"
    bench_skip "${rows[8]}" "no kestrava_gl_floor in this build or in BENCH_FLOOR"
  elif LP_NUM_THREADS=2 /usr/bin/time -f '%M' -o "$scratch/floor" "$floor" "$frames" > /dev/null 2> "$scratch/err"; then
    floor_kb=$(tail -n 1 "$scratch/floor")
    bench_row "${rows[7]}" "$(awk '{ printf "%.0f\n", $1 / 1024 }' <<<"$floor_kb")" MB lower
    bench_row "${rows[8]}" "$(awk -v f="$floor_kb" '{ printf "%.0f\n", ($1 - f) / 1024 }' <<<"$flight_kb")" MB lower
  else
    cat "$scratch/err" >&2
    bench_skip "${rows[7]}" "the floor program failed (see the log)"
    bench_skip "${rows[8]}" "the floor program failed (see the log)"
  fi
else
  for i in 1 5 7 8; do bench_skip "${rows[$i]}" "the run failed (see the log)"; done
fi
# The same flight with effects in view all along (bench/fixtures/effects.jsonl: four explosions, hit
# smoke and a missile every second); a build that plays no input script in a window skips it.
if run 2 --scene GameScene01 --frames "$frames" --input bench/fixtures/effects.jsonl; then
  bench_row "${rows[6]}" "$(fps)" fps higher
else
  bench_skip "${rows[6]}" "the run failed (a build before windowed input scripts; see the log)"
fi
if run 15 --scene GameScene01 --frames "$frames"; then bench_row "${rows[2]}" "$(fps)" fps higher; else bench_skip "${rows[2]}" "the run failed (see the log)"; fi
# Starts: one warm-up, then the timed ones.
for pair in "3:" "4:--scene GameScene01"; do
  i=${pair%%:*}
  read -r -a args <<< "${pair#*:}"
  : > "$scratch/starts"
  ok=true
  run 2 "${args[@]}" --frames 1 || ok=false
  for _ in $(seq "$starts"); do
    $ok || break
    if run 2 "${args[@]}" --frames 1; then bench_field firstFrameMs "$(cat "$scratch/stats")" >> "$scratch/starts"; else ok=false; fi
  done
  if $ok; then
    bench_row "${rows[$i]}" "$(bench_median < "$scratch/starts")" ms lower
  else
    bench_skip "${rows[$i]}" "the run failed (see the log)"
  fi
done
