#!/usr/bin/env bash
# make bench: every measurement of the game in one table, for one build folder or for two side by side.
#
# Usage: bench/run_all.sh [BUILD_DIR] [BASELINE_BUILD_DIR]
#        make bench [BUILD=build] [BASELINE=/path/to/other/build]
#
# Each script in bench/rows/ measures some rows of the table (docs/benchmarks.md says how to write
# one). With a baseline, every script runs for both builds in turns (new, old, then old, new in the
# next round, so drift on a shared machine falls on both alike), each row takes the median of its
# rounds, and the table gives the ratio of the two.
#
# Environment: BENCH_ROUNDS (default 3), BENCH_ONLY (a regular expression on the row scripts' names,
# e.g. BENCH_ONLY=enemies), BENCH_ROWS_DIR (default bench/rows), BENCH_TABLE (where to write a copy of the table; default
# BUILD_DIR/bench-table.md). The scripts' own output goes to BUILD_DIR/bench.log.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
baseline="${2:-${BASELINE:-}}"
rounds="${BENCH_ROUNDS:-3}"
only="${BENCH_ONLY:-}"
table="${BENCH_TABLE:-$build/bench-table.md}"
log="$build/bench.log"

for dir in "$build" ${baseline:+"$baseline"}; do
  if [ ! -x "$dir/kestrava" ]; then
    echo "bench: $dir/kestrava is missing (build it first: make build)" >&2
    exit 1
  fi
done
case "$rounds" in '' | *[!0-9]* | 0) echo "bench: BENCH_ROUNDS must be a whole number above 0" >&2; exit 2 ;; esac

# The memory floor (bench/floor) is the platform's, not the build's: one program measures it for both.
export BENCH_FLOOR="${BENCH_FLOOR:-$(cd "$build" && pwd)/kestrava_gl_floor}"

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrava-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
results="$work/results.tsv"   # SIDE \t SCRIPT \t row|skip \t LABEL \t VALUE|REASON [\t UNIT \t BETTER]
: > "$results"
: > "$log"

# run_script SCRIPT SIDE DIR: one run of a row script for one build; its lines go to the results.
run_script() {
  local script=$1 side=$2 dir=$3 name scratch out code=0
  name=$(basename "$script" .sh)
  scratch=$(mktemp -d "$work/$name.XXXXXX")
  echo "== $name for $dir ($side)" >> "$log"
  out=$(BENCH_SCRATCH="$scratch" bash "$script" "$dir" 2>> "$log") || code=$?
  while IFS= read -r line; do
    case "$line" in
      row$'\t'* | skip$'\t'*) printf '%s\t%s\t%s\n' "$side" "$name" "$line" >> "$results" ;;
      *) printf '%s\n' "$line" >> "$log" ;;
    esac
  done <<<"$out"
  if [ "$code" -ne 0 ]; then
    echo "bench: $name failed for $dir (exit $code); see $log" >&2
    printf '%s\t%s\tskip\t%s\t%s\n' "$side" "$name" "($name)" "the script failed (exit $code, see $log)" >> "$results"
  fi
  rm -rf "$scratch"
}

scripts=()
for script in "${BENCH_ROWS_DIR:-bench/rows}"/*.sh; do
  [ -z "$only" ] || [[ "$(basename "$script" .sh)" =~ $only ]] || continue
  scripts+=("$script")
done
if [ ${#scripts[@]} -eq 0 ]; then
  echo "bench: no row script in ${BENCH_ROWS_DIR:-bench/rows} matches '$only'" >&2
  exit 2
fi

for script in "${scripts[@]}"; do
  name=$(basename "$script" .sh)
  # A script may ask for fewer rounds ("# bench: rounds=1" near its top), e.g. one that repeats itself.
  n=$(sed -n '1,10s/^# bench: rounds=\([0-9][0-9]*\).*/\1/p' "$script" | head -n 1)
  n=${n:-$rounds}
  [ "$n" -le "$rounds" ] || n=$rounds
  for ((round = 1; round <= n; round++)); do
    if [ -z "$baseline" ]; then
      order=(new)
    elif ((round % 2)); then
      order=(new baseline)
    else
      order=(baseline new)
    fi
    for side in "${order[@]}"; do
      dir=$build
      [ "$side" = new ] || dir=$baseline
      echo "bench: $name, round $round of $n, $dir" >&2
      run_script "$script" "$side" "$dir"
    done
  done
done

# The table: rows in the order the scripts first gave them; each side's median over its rounds.
awk -F'\t' -v build="$build" -v baseline="$baseline" '
  function median(list,    n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function shown(x) { return sprintf(x + 0 >= 100 ? "%.0f" : "%.3g", x) }
  {
    key = $4
    if (!(key in seen)) { seen[key] = 1; order[++rows] = key }
    if ($3 == "row") {
      values[$1, key] = values[$1, key] " " $5
      unit[key] = $6; better[key] = $7
    } else if (!(($1, key) in why)) {
      why[$1, key] = $5
    }
  }
  END {
    if (baseline == "") {
      printf "build: %s\n\n| measure | unit | value | runs |\n|---|---|---|---|\n", build
      for (r = 1; r <= rows; r++) {
        k = order[r]
        if (("new", k) in values) {
          n = split(values["new", k], tmp, " ")
          printf "| %s | %s | %s | %d |\n", k, unit[k], shown(median(values["new", k])), n
        } else {
          printf "| %s | | n/a: %s | |\n", k, why["new", k]
        }
      }
      exit
    }
    printf "build: %s, baseline: %s\n\n", build, baseline
    printf "| measure | unit | build | baseline | build / baseline |\n|---|---|---|---|---|\n"
    for (r = 1; r <= rows; r++) {
      k = order[r]
      a = ("new", k) in values ? median(values["new", k]) : ""
      b = ("baseline", k) in values ? median(values["baseline", k]) : ""
      ca = a != "" ? shown(a) : "n/a: " (("new", k) in why ? why["new", k] : "not measured")
      cb = b != "" ? shown(b) : "n/a: " (("baseline", k) in why ? why["baseline", k] : "not measured")
      ratio = ""
      if (a != "" && b != "" && b + 0 != 0) {
        q = a / b
        gain = better[k] == "higher" ? q : (q != 0 ? 1 / q : 0)
        ratio = sprintf("%.3g", q)
        if (gain >= 1.03) ratio = ratio sprintf(" (%.3gx better)", gain)
        else if (gain > 0 && gain <= 0.97) ratio = ratio sprintf(" (%.3gx worse)", 1 / gain)
        else ratio = ratio " (same)"
      }
      printf "| %s | %s | %s | %s | %s |\n", k, unit[k], ca, cb, ratio
    }
  }' "$results" | tee "$table"
echo "bench: the table is also in $table; the scripts' output in $log" >&2
