#!/usr/bin/env bash
# What a clean build costs: configures a new, empty build folder as `make build` does (RelWithDebInfo),
# builds everything (the game, the tests, the benchmarks, the asset generators) without ccache on the
# given cores, and prints the wall time, the CPU time (user + sys) and what each target's compiles and
# links cost. Every compile and link goes through GNU time (/usr/bin/time, which scripts/setup
# installs), so the per-target figures are CPU time, not the wall time of a busy machine.
#
#   tools/build-cost.sh [JOBS] [CORES] [FOLDER] [cmake options...]
#   tools/build-cost.sh 2 0,1                       # what CI's two cores see
#   tools/build-cost.sh 2 0,1 /tmp/clean -DKESTRAVA_UNITY=OFF
#
# JOBS defaults to 2, CORES (a taskset list) to the first JOBS cores, FOLDER to a new folder under
# /tmp, which is removed at the end unless it was given.
set -euo pipefail

jobs=${1:-2}
cores=${2:-0-$((jobs - 1))}
folder=${3:-}
shift $(( $# >= 3 ? 3 : $# ))
here=$(cd "$(dirname "$0")/.." && pwd)
for tool in taskset /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "build-cost: $tool is missing (scripts/setup installs it)" >&2; exit 2; }
done

keep=1
if [ -z "$folder" ]; then
  folder=$(mktemp -d /tmp/kestrava-build-cost.XXXXXX)
  keep=0
elif [ -e "$folder" ] && [ -n "$(ls -A "$folder")" ]; then
  echo "build-cost: $folder is not empty; a clean build needs a new folder" >&2
  exit 2
fi
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
log="$folder/build-cost-steps.log"
: > "$log"

# The launcher every compile and link goes through: one line per step, "user sys wall output".
launcher="$folder/build-cost-launcher.sh"
cat > "$launcher" <<EOF
#!/usr/bin/env bash
out=step
prev=
for a in "\$@"; do [ "\$prev" = "-o" ] && out=\$a; prev=\$a; done
exec /usr/bin/time -a -o "$log" -f "%U %S %e \$out" "\$@"
EOF
chmod +x "$launcher"

generator=()
command -v ninja > /dev/null && generator=(-G Ninja)
export CCACHE_DISABLE=1
cmake -S "$here" -B "$folder" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher" "-DCMAKE_C_COMPILER_LAUNCHER=$launcher" \
  "-DCMAKE_CXX_LINKER_LAUNCHER=$launcher" "$@" > "$folder/build-cost-configure.log"
total="$folder/build-cost-total.txt"
/usr/bin/time -o "$total" -f "%e %U %S" taskset -c "$cores" cmake --build "$folder" -j "$jobs" > "$folder/build-cost-build.log" \
  || { echo "build-cost: the build failed (see $folder/build-cost-build.log)" >&2; exit 1; }

read -r wall user sys < "$total"
echo "clean build on cores $cores, -j$jobs, $(git -C "$here" rev-parse --short HEAD)$( [ $# -gt 0 ] && echo " ($*)"):"
awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN {
  printf "  wall %d s (%dm%02ds), CPU %d s (%d user + %d sys)\n", w, w / 60, w % 60, u + s, u, s }'
echo "  CPU seconds by target (compiles + link; the rest is CMake, the asset generators running, tests listing):"
awk '$1 ~ /^[0-9.]+$/ && NF >= 4 {
       target = "other"
       if (match($4, /CMakeFiles\/[^\/]+\.dir/)) target = substr($4, RSTART + 11, RLENGTH - 15)
       else if ($4 !~ /\.o$/) { target = $4; sub(/.*\//, "", target) }
       cpu[target] += $1 + $2; steps[target]++; all += $1 + $2 }
     END { for (t in cpu) printf "    %8.1f  %5.1f%%  %3d steps  %s\n", cpu[t], 100 * cpu[t] / all, steps[t], t
           printf "    %8.1f  100.0%%  compiles and links\n", all }' "$log" | sort -rn
echo "  heaviest steps (CPU seconds):"
awk '$1 ~ /^[0-9.]+$/ && NF >= 4 { printf "    %8.1f  %s\n", $1 + $2, $4 }' "$log" | sort -rn | head -8
[ "$keep" -eq 1 ] || rm -rf "$folder"
