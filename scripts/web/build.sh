#!/usr/bin/env bash
# make web: installs what is missing (emscripten, tclsh for SQLite's one-file source), builds the
# libraries once into BUILD/deps, then the game into BUILD: index.html, index.js, index.wasm and
# index.data, ready for any static file server.
# Usage: scripts/web/build.sh [BUILD] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-web}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}

bash scripts/setup web
bash scripts/web/deps.sh "$build/deps" "$jobs"

if [ ! -e "$build/build.ninja" ]; then
  emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKESTRAVA_WEB_DEPS="$(realpath "$build/deps/prefix")" \
    ${KESTRAVA_WEB_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$KESTRAVA_WEB_LAUNCHER} > "$build/configure.log"
fi
cmake --build "$build" -j "$jobs"
echo "web: the game is in $build/ (index.html); make web-serve serves it"
