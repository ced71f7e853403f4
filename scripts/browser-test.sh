#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds the simulated camera and drives its settings page in headless Chromium
# (tests/browser). Installs what is missing first: the build's packages through
# install-deps.sh, then Chromium, Node.js and npm from Debian when they are not there.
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

sh scripts/install-deps.sh

if [ ! -x /usr/bin/chromium ] || ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Chromium, Node.js or npm is missing: run as root, or install chromium nodejs npm" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o Acquire::Retries=3 update -qq
    # Only what is missing: a Node.js from elsewhere stays as it is.
    want=""
    [ -x /usr/bin/chromium ] || want="$want chromium"
    command -v node >/dev/null 2>&1 || want="$want nodejs"
    command -v npm >/dev/null 2>&1 || want="$want npm"
    # shellcheck disable=SC2086
    apt-get -o Acquire::Retries=3 install -y -qq --no-install-recommends $want
fi

if [ -z "${LUXTUNE_SIM:-}" ]; then
    cmake --preset default
    cmake --build --preset default --target luxtune-sim
    LUXTUNE_SIM="$ROOT/build/tools/luxtune-sim"
fi
case "$LUXTUNE_SIM" in
    /*) ;;
    *) LUXTUNE_SIM="$ROOT/$LUXTUNE_SIM" ;;
esac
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
