#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Prints the absolute path of the simulated camera the checks drive: $LUXTUNE_SIM when set (a
# relative path is taken from the project root), otherwise the default preset's build of it,
# made first. The build's own output goes to standard error.
#
#   LUXTUNE_SIM=$(sh scripts/sim-binary.sh)
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
sim=${LUXTUNE_SIM:-}
if [ -z "$sim" ]; then
    cmake --preset default >&2
    cmake --build --preset default --target luxtune-sim >&2
    sim="$ROOT/build/tools/luxtune-sim"
fi
case "$sim" in
    /*) ;;
    *) sim="$ROOT/$sim" ;;
esac
echo "$sim"
