#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds the API reference: Doxygen HTML of the installed headers, in build/docs/html (open
# build/docs/html/index.html), with the key page made by the simulated camera it builds first.
# Installs doxygen when missing and configures the default preset. Exits non-zero on any warning,
# an undocumented public declaration included, and when the component docs does not install it.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh doxygen

cmake --preset default >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
cmake --build --preset default --target docs >"$log" 2>&1 || status=$?
cat "$log"
# Without Doxygen there is no docs target, and make may then find nothing to do.
if [ "$status" -ne 0 ] || [ ! -f build/docs/html/index.html ]; then
    echo "docs: the reference did not build (above)" >&2
    exit 1
fi
# Doxygen fails on its own warnings; anything else that warns fails the reference as well.
if grep -qi 'warning' "$log"; then
    echo "docs: warnings (above)" >&2
    exit 1
fi
# The HTML installs as its own component, and that component holds nothing else.
prefix=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$prefix"' EXIT
cmake --install build --component docs --prefix "$prefix" >/dev/null
for page in index.html keys.html; do
    [ -f "$prefix/share/doc/luxtune/html/$page" ] ||
        { echo "docs: the component docs does not install $page" >&2; exit 1; }
done
[ "$(ls "$prefix")" = share ] && [ "$(ls "$prefix/share")" = doc ] ||
    { echo "docs: the component docs installs more than share/doc" >&2; exit 1; }
echo "docs: build/docs/html/index.html (cmake --install build --component docs: share/doc/luxtune/html)"
