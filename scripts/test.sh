#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds everything and runs the test suite (the default preset's
# workflow: configure, build, test).
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc) CTEST_PARALLEL_LEVEL=$(nproc) cmake --workflow --preset default
