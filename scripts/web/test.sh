#!/usr/bin/env bash
# The browser test (tests/web/browser_test.js) against a web build, in Debian's Chromium.
# Usage: scripts/web/test.sh [BUILD] [--if-present] [--bench]
#   --if-present: skip (exit 77, which CTest reports as skipped) unless Chromium and a web build are
#   both there; this is how `make test` runs it. `make web-test` builds and installs what is missing.
set -uo pipefail
cd "$(dirname "$0")/../.."
build=build-web
if_present=0
extra=()
for a in "$@"; do
  case "$a" in
    --if-present) if_present=1 ;;
    --bench) extra+=(--bench) ;;
    *) build=$a ;;
  esac
done

skip() { echo "browser test skipped: $1"; exit 77; }
chromium=${CHROMIUM:-$(command -v chromium || true)}
if [ -z "$chromium" ] || [ ! -x "$chromium" ]; then
  [ $if_present -eq 1 ] && skip "no chromium (make web-test installs it)"
  echo "browser test: no chromium" >&2; exit 1
fi
if [ ! -e "$build/index.html" ] || [ ! -e "$build/index.wasm" ]; then
  [ $if_present -eq 1 ] && skip "no web build in $build (make web-test builds one)"
  echo "browser test: no web build in $build (run make web)" >&2; exit 1
fi
if ! command -v node > /dev/null; then
  [ $if_present -eq 1 ] && skip "no node"
  echo "browser test: no node" >&2; exit 1
fi

# puppeteer-core at the version of tests/web/package-lock.json, into the build; it never downloads a browser.
tools="$build/node"
if ! cmp -s tests/web/package-lock.json "$tools/package-lock.json" || [ ! -d "$tools/node_modules/puppeteer-core" ]; then
  mkdir -p "$tools"
  cp tests/web/package.json tests/web/package-lock.json "$tools/"
  if ! (cd "$tools" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent); then
    rm -f "$tools/package-lock.json"
    [ $if_present -eq 1 ] && skip "puppeteer-core cannot be installed from npm"
    echo "browser test: puppeteer-core cannot be installed from npm" >&2; exit 1
  fi
fi
CHROMIUM="$chromium" NODE_PATH="$(realpath "$tools/node_modules")" \
  node tests/web/browser_test.js "$build" "$build/test-output" "${extra[@]}"
