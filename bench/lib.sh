# Helpers for the row scripts of bench/rows/ (sourced, not run). See docs/benchmarks.md.
#
# A row script prints its measurements on standard output, one tab-separated line each:
#   row   LABEL  VALUE  UNIT  lower|higher     (which way is better)
#   skip  LABEL  REASON                         (this build cannot measure it)
# Anything else it prints goes to the bench log, never into the table.

# bench_row LABEL VALUE UNIT lower|higher
bench_row() { printf 'row\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4"; }

# bench_skip LABEL REASON
bench_skip() { printf 'skip\t%s\t%s\n' "$1" "$2"; }

# bench_has_options BINARY OPTION...: true when the program's --help names every option. Use it to
# print skip lines for a build that predates an option instead of failing.
bench_has_options() {
  local bin=$1 help
  shift
  help=$("$bin" --help 2>&1) || true
  for option in "$@"; do
    grep -q -- "$option" <<<"$help" || return 1
  done
}

# bench_field NAME JSON_LINE: a number field of a one-line JSON object ("" when absent).
bench_field() {
  sed -n "s/.*\"$1\"[[:space:]]*:[[:space:]]*\([-+0-9.eE]*\).*/\1/p" <<<"$2" | head -n 1
}

# bench_median: the median of the numbers on standard input, one a line.
bench_median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_source_dir BUILD_DIR: the source tree the build folder was configured from (its data/ is
# the data that build reads); the current tree when the folder does not say.
bench_source_dir() {
  local src
  src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null || true)
  if [ -n "$src" ] && [ -d "$src/data" ]; then echo "$src"; else pwd; fi
}

# bench_stats BINARY ARG...: a headless run with --stats; prints its stats line. Standard error goes
# to the log; a run that fails returns its exit code.
bench_stats() {
  local bin=$1 out code=0
  shift
  out=$("$bin" --headless --prefs :memory: --quiet --stats "$@") || code=$?
  if [ "$code" -ne 0 ]; then
    echo "bench: $bin $* exited $code" >&2
    return "$code"
  fi
  grep '"medianFrameMs"' <<<"$out" | tail -n 1
}
