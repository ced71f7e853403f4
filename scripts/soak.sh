#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The concurrency soak (tests/soak): the same round in the default build, then under
# ThreadSanitizer and under AddressSanitizer, each built first (the soak target only).
#
#   scripts/soak.sh [seconds]      (default: 60 seconds a round)
#
# Each round is bounded: it gets its seconds plus the soak's own watchdog and start-up time, and
# is killed after that. Prints each round's closing line and a summary; exits non-zero when any
# round failed, hung or could not be built. The rounds' logs are kept in build*/soak.log.
set -eu
cd "$(dirname "$0")/.."

SECS=${1:-60}
case "$SECS" in
    '' | *[!0-9]*)
        echo "usage: $0 [seconds]" >&2
        exit 2
        ;;
esac
# The watchdog aborts a stuck round after 20 s; start-up and the final checks take a few more.
LIMIT=$((SECS + 60))

./scripts/install-deps.sh

summary=""
failed=0

# round <preset> <build folder> <environment assignment, or "">
round() {
    preset=$1
    folder=$2
    log="$folder/soak.log"
    echo "== soak: $preset, $SECS s (at most $LIMIT s)"
    if ! { cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" --target luxtune_soak; }; then
        summary="$summary$preset: not built\n"
        failed=1
        return
    fi
    status=0
    env ${3:+"$3"} timeout --kill-after=10 "$LIMIT" "$folder/tests/soak/luxtune_soak" --seconds "$SECS" \
        >"$log" 2>&1 || status=$?
    tail -n 5 "$log"
    line=$(grep '^soak: ' "$log" | tail -n 1 || true)
    case "$status" in
        0) summary="$summary$preset: passed | $line\n" ;;
        124 | 137) summary="$summary$preset: HUNG, stopped after $LIMIT s (see $log)\n"; failed=1 ;;
        *) summary="$summary$preset: FAILED, exit $status (see $log)\n"; failed=1 ;;
    esac
}

round default build ""
round tsan build-tsan "TSAN_OPTIONS=halt_on_error=1:allocator_may_return_null=1"
round asan build-asan "ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1"

echo "== soak summary"
printf "%b" "$summary"
exit "$failed"
