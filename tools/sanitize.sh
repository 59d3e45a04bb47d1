#!/usr/bin/env bash
# Runs the whole test suite of a sanitizer build (make sanitize) and fails on any report from the
# address, leak or undefined-behaviour sanitizer, in the test binary or in any program a test starts.
# Reports go to files (one per process) rather than to the tests' own output, so a test that reads a
# program's messages or exit code can never swallow one; they are printed at the end.
#
#   tools/sanitize.sh SANITIZE_BUILD [JOBS] [ctest options...]
#
# Leaks inside the system's libraries that the game cannot free (Mesa's GL drivers, the X libraries,
# SDL's and OpenAL's own start-up) are listed in tools/sanitize-leaks.supp; nothing of the game's own
# may be added there.
set -uo pipefail

build=${1:?usage: tools/sanitize.sh SANITIZE_BUILD [JOBS] [ctest options...]}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
shift $(( $# >= 2 ? 2 : 1 ))
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
chmod 1777 "$reports"   # a test may run the game as another user

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:check_initialization_order=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
export LSAN_OPTIONS="suppressions=$here/tools/sanitize-leaks.supp:print_suppressions=0"

# Mesa's GL driver has no frame pointers and is unloaded before the leak check, so the leaks it keeps
# show with a one-frame stack that no suppression can name, and the full unwinder deadlocks inside
# libgcc while llvmpipe registers its compiled code. The tests that open windows (suites named *Window,
# and Screenshot) therefore run on their own without the leak check; every other check stays on.
window_tests='Window\.|^Screenshot\.'
start=$(date +%s)
(cd "$build" && ctest --output-on-failure -j "$jobs" -E "$window_tests" "$@")
status=$?
(cd "$build" && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --output-on-failure -j "$jobs" -R "$window_tests" "$@")
[ $? -eq 0 ] || status=1

found=0
for f in "$reports"/*; do
    [ -s "$f" ] || continue
    found=$((found + 1))
    echo "sanitize: report $f:"
    head -80 "$f" | sed 's/^/    /'
done
echo "sanitize: $(( $(date +%s) - start )) s, $found sanitizer report(s)"
if [ "$found" -gt 0 ]; then
    echo "sanitize: FAILED: the reports above (each names the process and the stack)" >&2
    exit 1
fi
exit "$status"
