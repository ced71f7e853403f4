#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for a bounded time on a working copy of its seed corpus and kept crashes.
#
#   scripts/fuzz.sh [seconds-per-target] [target...]      (default: 60 seconds, every target)
#
# Everything it writes stays in build-fuzz/ (the working corpora, logs and crashing inputs in
# build-fuzz/fuzz-run/<target>/). At the end a table gives each target's inputs per second, the
# inputs run and the coverage reached (libFuzzer's cov: and ft: counts), also kept in
# build-fuzz/fuzz-run/summary.txt. Exits non-zero when any target found a crash, a hang, a leak or
# ran out of memory, naming the file that holds the input.
set -eu
cd "$(dirname "$0")/.."

SECS=${1:-60}
[ $# -gt 0 ] && shift
case "$SECS" in
    '' | *[!0-9]*)
        echo "usage: $0 [seconds-per-target] [target...]" >&2
        exit 2
        ;;
esac

./scripts/install-deps.sh clang libclang-rt-14-dev

BUILD=build-fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

if [ $# -gt 0 ]; then
    TARGETS="$*"
else
    TARGETS=$(for f in tests/fuzz/fuzz_*.cpp; do basename "$f" .cpp | sed 's/^fuzz_//'; done)
fi

: "${UBSAN_OPTIONS:=print_stacktrace=1}"
export UBSAN_OPTIONS
RUN="$(pwd)/$BUILD/fuzz-run"
FAILED=""
mkdir -p "$RUN"
TABLE="$RUN/summary.txt"
printf '%-16s %10s %10s %8s %8s\n' target inputs/s inputs cov ft >"$TABLE"
for name in $TARGETS; do
    exe="$BUILD/tests/fuzz/fuzz_$name"
    if [ ! -x "$exe" ]; then
        echo "no fuzz target named $name ($exe)" >&2
        exit 2
    fi
    work="$RUN/$name"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/crashes"
    # The device root each input works in: in memory where the machine has a tmpfs, as the
    # camera's /tmp is, so that syncing the merged style costs no disk flush per input.
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
        tmp=$(mktemp -d /dev/shm/luxtune-fuzz-XXXXXX)
    else
        tmp="$work/tmp"
        mkdir -p "$tmp"
    fi
    cp tests/fuzz/corpus/"$name"/* "$work/corpus/"
    echo "== fuzz_$name: $SECS s"
    # The kept crashes run once first; they stay out of the working corpus, where their size
    # would raise the length of every mutated input.
    set -- -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 -artifact_prefix="$work/crashes/"
    status=0
    if [ -d "tests/fuzz/regressions/$name" ]; then
        TMPDIR="$tmp" "$exe" "$@" tests/fuzz/regressions/"$name"/* >"$work/regressions.log" 2>&1 ||
            status=$?
    fi
    if [ "$status" -eq 0 ]; then
        TMPDIR="$tmp" "$exe" "$@" -max_total_time="$SECS" -print_final_stats=1 \
            "$work/corpus" >"$work/fuzz.log" 2>&1 || status=$?
    else
        cp "$work/regressions.log" "$work/fuzz.log"
    fi
    grep -E '^#[0-9]+.*DONE|^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' \
        "$work/fuzz.log" || true
    # The round's figures: libFuzzer's final stats and the coverage of its last status line.
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/fuzz.log" | tail -n 1)
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log" | tail -n 1)
    cov=$(sed -n 's/^#[0-9].* cov: \([0-9]*\).*/\1/p' "$work/fuzz.log" | tail -n 1)
    ft=$(sed -n 's/^#[0-9].* ft: \([0-9]*\).*/\1/p' "$work/fuzz.log" | tail -n 1)
    printf '%-16s %10s %10s %8s %8s\n' "$name" "${rate:--}" "${units:--}" "${cov:--}" "${ft:--}" \
        >>"$TABLE"
    crashes=$(ls "$work/crashes")
    if [ "$status" -ne 0 ] || [ -n "$crashes" ]; then
        FAILED="$FAILED $name"
        tail -n 60 "$work/fuzz.log"
        echo "fuzz_$name failed (exit status $status); log: $work/fuzz.log"
        for f in $crashes; do echo "input saved in $work/crashes/$f"; done
    fi
    rm -rf "$tmp"
done

echo "== $SECS s per target, under AddressSanitizer and UndefinedBehaviorSanitizer"
cat "$TABLE"

if [ -n "$FAILED" ]; then
    echo "fuzzing found problems in:$FAILED" >&2
    exit 1
fi
echo "fuzzing: every target ran $SECS s clean"
