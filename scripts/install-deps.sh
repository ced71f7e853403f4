#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages the build and the tests need, when any is missing, and nothing
# else: no recommended packages. Extra package names may be given as arguments.
#
# A package counts as present when its native (or architecture-independent) build is installed,
# so arm64 copies from a cross-build never hide a missing native one. Installing needs root;
# without root, a missing package ends the script with one message saying what to run.
set -eu

PACKAGES="cmake make g++ pkg-config libtinyxml-dev googletest libgtest-dev libgmock-dev
libbenchmark-dev nlohmann-json3-dev libcpp-httplib-dev libmicrohttpd-dev libssl-dev libedit-dev libxml2-dev
curl jq openssl groff-base man-db $*"
NATIVE=$(dpkg --print-architecture)

installed() {
    dpkg-query -W -f='${Architecture} ${db:Status-Abbrev}\n' "$1" 2>/dev/null |
        grep -Eq "^($NATIVE|all) ii"
}

missing=""
for p in $PACKAGES; do
    case "$p" in
        *:*) want="$p" ;;  # an explicit architecture (the cross-build's arm64 libraries)
        *) want="" ;;
    esac
    if [ -n "$want" ]; then
        dpkg-query -W -f='${db:Status-Abbrev}\n' "$want" 2>/dev/null | grep -q '^ii' ||
            missing="$missing $p"
    else
        installed "$p" || missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages:$missing" >&2
    echo "Install them as root (apt-get install --no-install-recommends$missing), or run this" \
        "command again as root." >&2
    exit 1
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get -o Acquire::Retries=3 update -qq
# shellcheck disable=SC2086
apt-get -o Acquire::Retries=3 install -y -qq --no-install-recommends $missing
