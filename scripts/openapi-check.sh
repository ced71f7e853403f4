#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Validates the settings server's OpenAPI document (tools/api/openapi.json) with an OpenAPI
# validator from npm, pinned in tests/openapi. Installs what is missing first (node-deps.sh).
# OPENAPI_DOCUMENT=FILE checks another file (such as one a server answered).
set -e
cd "$(dirname "$0")/.."

sh scripts/node-deps.sh

if [ -n "${OPENAPI_DOCUMENT:-}" ]; then
    case "$OPENAPI_DOCUMENT" in
        /*) ;;
        *) OPENAPI_DOCUMENT="$(pwd)/$OPENAPI_DOCUMENT" ;;
    esac
    export OPENAPI_DOCUMENT
fi

cd tests/openapi
npm ci --no-audit --no-fund
npm test
