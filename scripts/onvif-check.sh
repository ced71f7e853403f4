#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Drives the simulated camera's ONVIF services with the npm `onvif` client (tests/onvif, pinned
# in its package-lock.json) under node's own test runner, against `luxtune-sim serve` on
# 127.0.0.1 with a users file; the client is given that address and port, so nothing is ever
# sent by multicast. Installs what is missing first: the build's packages through
# install-deps.sh, then Node.js and npm from Debian when they are not there.
#
#   LUXTUNE_SIM=/path/to/luxtune-sim sh scripts/onvif-check.sh     skips the build
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)

sh scripts/install-deps.sh

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Node.js or npm is missing: run as root, or install nodejs npm" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o Acquire::Retries=3 update -qq
    want=""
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
export LUXTUNE_SIM

cd tests/onvif
npm ci --no-audit --no-fund
npm test
