#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Every source, build and script file of the project names its licence in its first lines, as
# an SPDX identifier in the file's own comment form. Data read by the camera or the tests (the
# sample device tree, fuzz corpora, JSON) is left as it is.
#   licence-headers.sh          lists the files without the identifier; fails when there is one
#   licence-headers.sh --fix    adds it to them (after a #! line or a <!doctype> line)
set -eu
cd "$(dirname "$0")/.."
TAG="SPDX-License-Identifier: Apache-2.0"

sources() {
    git ls-files | grep -Ev '^(sim/device|tests/fuzz/corpus)/|node_modules/' |
        grep -E '\.(cpp|h|c|js|mjs|css|html|sh|cmake|in)$|(^|/)(CMakeLists\.txt|Makefile)$|^\.ci/run$'
}

comment() {
    case "$1" in
        *.cpp | *.h | *.c | *.js | *.mjs) echo "// $TAG" ;;
        *.css | *.dox.in) echo "/* $TAG */" ;;
        *.html) echo "<!-- $TAG -->" ;;
        *) echo "# $TAG" ;;
    esac
}

add() {
    line=$(comment "$1")
    first=$(head -n 1 "$1")
    case "$first" in
        '#!'* | '<!doctype'* | '<!DOCTYPE'*)
            { echo "$first"; echo "$line"; tail -n +2 "$1"; } >"$1.spdx" ;;
        *) { echo "$line"; cat "$1"; } >"$1.spdx" ;;
    esac
    chmod --reference="$1" "$1.spdx"
    mv "$1.spdx" "$1"
}

missing=""
for f in $(sources); do
    head -n 3 "$f" | grep -q "$TAG" && continue
    if [ "${1:-}" = --fix ]; then add "$f"; else missing="$missing $f"; fi
done
[ -z "$missing" ] && exit 0
echo "no \"$TAG\" in the first lines of:" >&2
for f in $missing; do echo "  $f" >&2; done
exit 1
