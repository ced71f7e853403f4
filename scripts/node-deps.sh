#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# What the npm-driven checks (tests/openapi, tests/browser, tests/onvif) run on: the build's
# packages and any named here, through install-deps.sh, with Node.js and npm from Debian when
# either command is missing. A Node.js that came from elsewhere stays as it is.
#
#   sh scripts/node-deps.sh [package...]
set -e
cd "$(dirname "$0")/.."
node=""
command -v node >/dev/null 2>&1 || node="$node nodejs"
command -v npm >/dev/null 2>&1 || node="$node npm"
# shellcheck disable=SC2086
sh scripts/install-deps.sh $node "$@"
