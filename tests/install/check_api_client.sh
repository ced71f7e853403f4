#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The JSON API example as a user builds and runs it: examples/api-client built on its own with
# CMake, run against luxtune-sim serve on a free loopback port, in a temporary folder; the server
# must then end on SIGTERM with 128+15.
#   check_api_client.sh <luxtune-sim> <source dir>
set -eu
SIM=$1
SRC=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/luxtune-api-client-XXXXXX")
trap '[ -z "${SERVE_PID:-}" ] || kill -KILL "$SERVE_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
. "$(dirname "$0")/serve.sh"

cmake -S "$SRC/examples/api-client" -B "$WORK/build" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" \
    >/dev/null
cmake --build "$WORK/build" >/dev/null

TMPDIR="$WORK" serve_start "$WORK/serve" "$SIM" serve --listen 127.0.0.1:0
status=0
"$WORK/build/example_api_client" "$SERVE_URL" brightness 70 || status=$?
"$WORK/build/example_api_client" "$SERVE_URL" wdr_mode 2 || status=$?
# A refusal is said and ends with 1: 300 is outside brightness's range.
if "$WORK/build/example_api_client" "$SERVE_URL" brightness 300 2>"$WORK/refused"; then
    echo "a value outside the range was taken" >&2
    status=1
fi
grep -q 'error: POST /api/channels/1/values: HTTP 400' "$WORK/refused" ||
    { cat "$WORK/refused" >&2; status=1; }
served=0
serve_stop || served=$?
[ "$served" -eq 143 ] || { echo "the server ended with $served, not 143" >&2; status=1; }
[ "$status" -eq 0 ] && echo "the API client example ran against the settings server"
exit "$status"
