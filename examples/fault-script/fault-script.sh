#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# A fault script for the simulated camera: a full disk and power cuts during a save, and what a
# restart finds afterwards. Each run of luxtune-sim is one boot of the camera on a persistent
# device root; the outcome of each step is read from its exit status (0 done, 3 the library
# refused or failed) and from its JSON answer.
#
#   fault-script.sh [LUXTUNE_SIM]      (default: luxtune-sim on the PATH)
#
# Exits 0 when every outcome is the one expected, 1 at the first that is not. Works in a
# temporary folder of its own, removed at the end.
set -u
SIM=${1:-luxtune-sim}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/luxtune-fault-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
ROOT="$WORK/camera"

# One boot: the commands after init, quietly, on the persistent root; its exit status.
boot() {
    "$SIM" --root "$ROOT" -q -c "init; $1" >/dev/null 2>>"$WORK/stderr"
}

# The brightness the scheme file gives a fresh boot: the one "value" of get's JSON answer.
brightness_after_boot() {
    "$SIM" --root "$ROOT" --json -c "init; get brightness" 2>>"$WORK/stderr" |
        grep -o '"value":-\{0,1\}[0-9]*' | cut -d: -f2
}

expect() {  # expect WHAT WANTED GOT
    if [ "$2" = "$3" ]; then
        echo "ok: $1 ($3)"
    else
        echo "FAILED: $1: expected $2, got $3" >&2
        cat "$WORK/stderr" >&2
        exit 1
    fi
}

# A first boot saves brightness 20.
boot "set brightness=20; flush"
expect "first save" 0 $?
expect "brightness after a boot" 20 "$(brightness_after_boot)"

# Disk full: the save fails (flush answers 508, exit status 3) and the file keeps 20.
boot "set brightness=70; disk full; flush"
expect "save on a full disk fails" 3 $?
expect "brightness after the full disk" 20 "$(brightness_after_boot)"

# Power cut at each disk operation of a save: either the save failed and the old value comes
# back, or it was reported done and the new value comes back; never anything else.
for at in 1 2 3 4 5 6 7 8; do
    boot "set brightness=30; powercut $at torn; flush"
    status=$?
    case $status in
        3) wanted=20 ;;
        0) wanted=30 ;;
        *) expect "save cut at disk operation $at" "0 or 3" "$status" ;;
    esac
    expect "brightness after a cut at disk operation $at (save status $status)" "$wanted" \
        "$(brightness_after_boot)"
    boot "set brightness=20; flush"  # the same start for the next cut
    expect "save after the cut" 0 $?
done
echo "fault script: every outcome as expected"
