#!/bin/sh
# Screenshots of every screen of the HUD tour (tests/menus/fixtures/hud-tour.jsonl) at five screen
# shapes from 4:3 to 21:9, on a phone with the advert banner showing, and the desktop flight without
# it, for docs/screenshots/ (docs/hud-layout.md shows them). Each is taken in a window; without a
# display one is started under Xvfb. The layout itself is checked headless by the test suite
# (tests/menus/HudLayoutRunTest.cpp); these pictures are for a person to look at.
#
#   tools/hud-screenshots.sh [BUILD_DIR] [OUT_DIR]      defaults: build docs/screenshots
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/screenshots}
tour=tests/menus/fixtures/hud-tour.jsonl
sizes="640x480 768x480 854x480 1040x480 1120x480"
# name:frame of the tour
shots="flight:500 cockpit:540 flightover:810 menu:1050 selection:1140 missions:1280"
mkdir -p "$out"

if [ -z "${DISPLAY:-}" ]; then
    command -v Xvfb >/dev/null || { echo "hud-screenshots: no display and no Xvfb (apt-get install xvfb)" >&2; exit 1; }
    display=:$(( $$ % 400 + 200 ))
    Xvfb "$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill $xvfb' EXIT INT TERM
    sleep 1
    DISPLAY=$display
    export DISPLAY
fi

shoot() {   # size frame file [options...]
    size=$1 frame=$2 file=$3
    shift 3
    "$build/kestrava" --window "$size" --vsync off --prefs :memory: --quiet --frames $((frame + 1)) \
        --screenshot "$file" --screenshot-frame "$frame" "$@" 2>/dev/null
    echo "$file"
}

for size in $sizes; do
    for shot in $shots; do
        shoot "$size" "${shot#*:}" "$out/${shot%%:*}-$size.png" --scene Splash --platform android --input "$tour"
    done
    shoot "$size" 60 "$out/desktop-$size.png" --scene GameScene01
done
