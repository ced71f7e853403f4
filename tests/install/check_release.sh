#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The release conventions of the README's "Versions and releases": CHANGELOG.md in the Keep a
# Changelog form with an Unreleased section first and a dated section for the project's version,
# sections in falling version order and only the standard kinds of change; LICENSE the Apache
# License 2.0. In a git checkout: every release tag annotated, named vX.Y.Z with a section of
# its own, and a tag on the checked-out commit naming the project's version.
#   check_release.sh <source dir> <project version>
set -eu
SRC=$1
VERSION=$2
LOG="$SRC/CHANGELOG.md"
fail() { echo "$*" >&2; exit 1; }

[ "$(head -n 1 "$LOG")" = "# Changelog" ] || fail "CHANGELOG.md does not start with '# Changelog'"
sections=$(grep '^## ' "$LOG")
[ "$(echo "$sections" | head -n 1)" = "## [Unreleased]" ] ||
    fail "the first section of CHANGELOG.md is not '## [Unreleased]'"
echo "$sections" | grep -qx "## \[$VERSION\] - [0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}" ||
    fail "CHANGELOG.md has no section '## [$VERSION] - YYYY-MM-DD' for the project's version"
bad=$(echo "$sections" | sed 1d | grep -vx '## \[[0-9]*\.[0-9]*\.[0-9]*\] - [0-9-]\{10\}' || true)
[ -z "$bad" ] || fail "CHANGELOG.md sections not of the form '## [X.Y.Z] - YYYY-MM-DD': $bad"
versions=$(echo "$sections" | sed 1d | sed 's/^## \[\([^]]*\)\].*/\1/')
[ "$versions" = "$(echo "$versions" | sort -t. -k1,1nr -k2,2nr -k3,3nr)" ] ||
    fail "CHANGELOG.md sections are not in falling version order"
kinds=$(grep '^### ' "$LOG" | grep -vxE '### (Added|Changed|Deprecated|Removed|Fixed|Security)' ||
    true)
[ -z "$kinds" ] || fail "CHANGELOG.md kinds of change other than Keep a Changelog's: $kinds"

sed -n '2,3p' "$SRC/LICENSE" | tr -s ' \n' ' ' | grep -q 'Apache License Version 2.0, January 2004' ||
    fail "LICENSE is not the Apache License 2.0"

if command -v git >/dev/null && git -C "$SRC" rev-parse --git-dir >/dev/null 2>&1; then
    for tag in $(git -C "$SRC" tag --list 'v*'); do
        echo "$tag" | grep -qx 'v[0-9]*\.[0-9]*\.[0-9]*' || fail "tag $tag is not vX.Y.Z"
        [ "$(git -C "$SRC" cat-file -t "$tag")" = tag ] || fail "tag $tag is not annotated"
        grep -q "^## \[${tag#v}\] - " "$LOG" || fail "tag $tag has no CHANGELOG.md section"
    done
    for tag in $(git -C "$SRC" tag --points-at HEAD --list 'v*'); do
        [ "$tag" = "v$VERSION" ] || fail "HEAD is tagged $tag but the project's version is $VERSION"
    done
fi
echo "CHANGELOG.md, LICENSE and the release tags agree with version $VERSION"
