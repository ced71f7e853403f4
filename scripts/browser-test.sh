#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds the simulated camera and drives its settings page in headless Chromium
# (tests/browser). Installs what is missing first: the build's packages, Chromium,
# Node.js and npm (node-deps.sh).
#
# Settings pass through the environment, for example:
#   UPDATE_SCREENSHOT=1 sh scripts/browser-test.sh     also rewrites docs/settings-page.png
#   LUXTUNE_SIM=/path/to/luxtune-sim sh scripts/browser-test.sh   skips the build
# Arguments of the form NAME=value are taken as such settings too.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)

for arg in "$@"; do
    case "$arg" in
        *=*) export "${arg?}" ;;
        *) echo "browser-test.sh: expected NAME=value, got '$arg'" >&2; exit 2 ;;
    esac
done

sh scripts/node-deps.sh chromium

LUXTUNE_SIM=$(sh scripts/sim-binary.sh)
BROWSER_ARTIFACTS=${BROWSER_ARTIFACTS:-$ROOT/build/browser-artifacts}
case "$BROWSER_ARTIFACTS" in
    /*) ;;
    *) BROWSER_ARTIFACTS="$ROOT/$BROWSER_ARTIFACTS" ;;
esac
export LUXTUNE_SIM BROWSER_ARTIFACTS

cd tests/browser
# puppeteer-core never fetches a browser; this keeps any other package from trying either.
export PUPPETEER_SKIP_DOWNLOAD=1
npm ci --no-audit --no-fund
npm test
