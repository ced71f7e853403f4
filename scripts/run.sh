#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds the simulated camera (and only it) and runs it: without
# arguments its guided run; any arguments go to luxtune-sim.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target luxtune-sim -j"$(nproc)"
exec build/tools/luxtune-sim "$@"
