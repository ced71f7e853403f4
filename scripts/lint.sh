#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The checks that keep the code as it is: every source file naming its licence, every C and C++
# file formatted by .clang-format, and the library (sensor/), the ONVIF services (onvif/), the
# stand-ins (sim/) and the simulated camera (tools/) clean under .clang-tidy's checks.
# Installs clang-format and clang-tidy when missing; uses (and configures) the default build
# folder for the compile commands.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh clang-format clang-tidy

echo "== licence headers"
./scripts/licence-headers.sh

# The browser test's npm packages (tests/browser/node_modules) are not ours.
files=$(find sensor onvif platform sim plugins tools tests bench examples -name node_modules -prune -o \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -type f -print | sort)
echo "== format: $(echo "$files" | wc -l) files"
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files

cmake --preset default >/dev/null
echo "== clang-tidy: sensor/"
status=0
for f in sensor/*.cpp; do
    clang-tidy --quiet -p build "$f" 2>/dev/null || status=1
done
echo "== clang-tidy: onvif/"
for f in $(find onvif -name '*.cpp' | sort); do
    clang-tidy --quiet -p build "$f" 2>/dev/null || status=1
done
echo "== clang-tidy: sim/"
for f in $(find sim -name '*.cpp' | sort); do
    clang-tidy --quiet -p build "$f" 2>/dev/null || status=1
done
# The simulated camera too, under tools/.clang-tidy (the same checks, HTTP status codes allowed).
echo "== clang-tidy: tools/"
for f in $(find tools -name '*.cpp' | sort); do
    clang-tidy --quiet -p build "$f" 2>/dev/null || status=1
done
[ "$status" -eq 0 ] || { echo "clang-tidy found problems (above)" >&2; exit 1; }
echo "lint: clean"
