#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Validates the settings server's OpenAPI document (tools/api/openapi.json) with an OpenAPI
# validator from npm, pinned in tests/openapi. Installs Node.js and npm from Debian when they
# are not there. OPENAPI_DOCUMENT=FILE checks another file (such as one a server answered).
set -e
cd "$(dirname "$0")/.."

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
