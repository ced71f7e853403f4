#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Drives the simulated camera's ONVIF services with the npm `onvif` client (tests/onvif, pinned
# in its package-lock.json) under node's own test runner, against `luxtune-sim serve` on
# 127.0.0.1 with a users file; the client is given that address and port, so nothing is ever
# sent by multicast. Installs what is missing first: the build's packages, Node.js
# and npm (node-deps.sh).
#
#   LUXTUNE_SIM=/path/to/luxtune-sim sh scripts/onvif-check.sh     skips the build
set -e
cd "$(dirname "$0")/.."

sh scripts/node-deps.sh

LUXTUNE_SIM=$(sh scripts/sim-binary.sh)
export LUXTUNE_SIM

cd tests/onvif
npm ci --no-audit --no-fund
npm test
