#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Runs the README's "Install and use" commands exactly as written, in a scratch folder that
# stands for the repository's root (its build folder and examples linked in), with TMPDIR inside
# it so that nothing is written elsewhere.
#   check_readme.sh <build dir> <source dir>
set -eu
BUILD=$1
SRC=$2
WORK=$(mktemp -d /tmp/luxtune-readme-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/tmp"
ln -s "$BUILD" "$WORK/build"
ln -s "$SRC/examples" "$WORK/examples"

# The first sh block after the heading.
awk '/^## Install and use/ { found = 1 }
     found && /^```sh/ { inside = 1; next }
     inside && /^```/ { exit }
     inside { print }' "$SRC/README.md" >"$WORK/commands.sh"
[ -s "$WORK/commands.sh" ] || { echo "no commands under 'Install and use' in README.md" >&2; exit 1; }

cd "$WORK"
TMPDIR="$WORK/tmp" sh -eu commands.sh
echo "the README's install-and-use commands ran as written"
