#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# What a new user meets: a minimal Debian 12 root (mmdebstrap, from this machine's apt sources)
# holding nothing but a copy of the checkout, in which the README's two set-up commands are run
# as written. Prints their wall times; unmounts everything and removes the root at the end.
#   scripts/fresh-root-check.sh            (as root)
set -eu
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-root-check: needs root (mmdebstrap, chroot and mount)" >&2
    exit 1
fi
sh scripts/install-deps.sh mmdebstrap

ROOT=$(mktemp -d /tmp/luxtune-fresh-XXXXXX)
MOUNTS="proc sys dev"

mounted_under_root() {
    awk -v root="$ROOT" 'index($2, root "/") == 1 { print $2 }' /proc/mounts
}

cleanup() {
    for m in dev/pts dev sys proc; do
        umount -l "$ROOT/$m" 2>/dev/null || true
    done
    # Never remove a root with anything still mounted in it (a bound /dev above all).
    if [ -n "$(mounted_under_root)" ]; then
        echo "fresh-root-check: still mounted, $ROOT left in place:" >&2
        mounted_under_root >&2
        return
    fi
    rm -rf "$ROOT"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The machine's own apt sources, as files mmdebstrap pastes into the new root.
SOURCES=""
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$f" ] && grep -Eq '^(deb |Types:)' "$f" && SOURCES="$SOURCES $f"
done

# Package downloads can fail now and then: the root is made again, up to three times.
made=no
for attempt in 1 2 3; do
    # shellcheck disable=SC2086
    if mmdebstrap --variant=minbase --quiet bookworm "$ROOT" $SOURCES; then
        made=yes
        break
    fi
    echo "fresh-root-check: mmdebstrap failed (attempt $attempt)" >&2
    find "$ROOT" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
    sleep 10
done
[ "$made" = yes ] || exit 1

mkdir -p "$ROOT/root/luxtune"
tar --exclude='./build*' --exclude='node_modules' --exclude='./.git' -cf - . |
    tar -C "$ROOT/root/luxtune" -xf -
cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
mount -t proc proc "$ROOT/proc"
mount -t sysfs sysfs "$ROOT/sys"
mount --bind /dev "$ROOT/dev"
# Terminals (the prompt's tests open one) live on their own mount under /dev.
mount --bind /dev/pts "$ROOT/dev/pts"

# One of the README's commands inside the root, timed; its output is shown only on failure.
run_in_root() {
    start=$(date +%s)
    if ! chroot "$ROOT" /bin/sh -c "cd /root/luxtune && $1" >"$ROOT/tmp/step.log" 2>&1; then
        tail -n 80 "$ROOT/tmp/step.log"
        echo "fresh-root-check: '$1' failed in a fresh Debian 12 root" >&2
        exit 1
    fi
    echo "fresh root: '$1' took $(($(date +%s) - start)) s"
}

run_in_root "sh scripts/run.sh"
run_in_root "sh scripts/test.sh"
echo "fresh-root-check: both set-up commands work on a minimal Debian 12 root"
