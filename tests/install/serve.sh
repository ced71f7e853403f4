# SPDX-License-Identifier: Apache-2.0
# Starting and stopping luxtune-sim serve from a test script (sourced). Every wait is bounded.
#   serve_start LOG_PREFIX COMMAND...   runs COMMAND (a serve command line) in the background,
#                                      waits up to 30 s for its "serving" line; sets SERVE_PID
#                                      and SERVE_URL (scheme://address:port)
#   serve_stop                          SIGTERM, then up to 10 s for it to end (SIGKILL after);
#                                      returns the server's exit status and clears SERVE_PID

serve_start() {
    serve_log=$1
    shift
    "$@" >"$serve_log.out" 2>"$serve_log.err" </dev/null &
    SERVE_PID=$!
    serve_tries=0
    while ! grep -q '^serving ' "$serve_log.out"; do
        if ! kill -0 "$SERVE_PID" 2>/dev/null || [ "$serve_tries" -ge 300 ]; then
            echo "the server did not start: $*" >&2
            cat "$serve_log.err" >&2
            kill -KILL "$SERVE_PID" 2>/dev/null
            wait "$SERVE_PID"
            SERVE_PID=
            return 1
        fi
        serve_tries=$((serve_tries + 1))
        sleep 0.1
    done
    SERVE_URL=$(sed -n 's#^serving \([a-z]*://[^/]*\)/.*#\1#p' "$serve_log.out")
}

serve_stop() {
    kill -TERM "$SERVE_PID" 2>/dev/null
    serve_tries=0
    while kill -0 "$SERVE_PID" 2>/dev/null && [ "$serve_tries" -lt 100 ]; do
        serve_tries=$((serve_tries + 1))
        sleep 0.1
    done
    kill -KILL "$SERVE_PID" 2>/dev/null
    wait "$SERVE_PID"
    serve_status=$?
    SERVE_PID=
    return "$serve_status"
}
