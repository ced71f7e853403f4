#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Installs the build into a fresh prefix, then builds the example host against that prefix only
# (through the CMake package and through pkg-config) and runs both on the installed sample tree.
# When the API reference was built, checks that it installs (alone as the component docs).
#   check_install.sh <build dir> <source dir> <c++ compiler> [emulator words...]
# LUXTUNE_TOOLCHAIN and LUXTUNE_SANITIZE, when set, are handed to the example's build.
set -eu
BUILD=$1
SRC=$2
CXX=$3
shift 3
WORK=$(mktemp -d /tmp/luxtune-install-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

cmake --install "$BUILD" --prefix "$WORK/prefix" >/dev/null

# The API reference installs when it was built, as the component docs, which holds nothing else;
# without it the prefix has no reference (and the component installs nothing).
DOC=share/doc/luxtune/html
if [ -f "$BUILD/docs/html/index.html" ]; then
    for page in index.html keys.html classISensorController.html; do
        [ -f "$WORK/prefix/$DOC/$page" ] || { echo "the prefix lacks $DOC/$page" >&2; exit 1; }
    done
    cmake --install "$BUILD" --component docs --prefix "$WORK/docs" >/dev/null
    [ -f "$WORK/docs/$DOC/index.html" ] && [ "$(ls "$WORK/docs")" = share ] &&
        [ "$(ls "$WORK/docs/share")" = doc ] ||
        { echo "the component docs is not the reference alone" >&2; exit 1; }
else
    [ ! -e "$WORK/prefix/$DOC" ] || { echo "$DOC installed without a reference built" >&2; exit 1; }
fi

# The simulated camera's manual page and bash completion install beside it; the completion file
# registers luxtune-sim when bash reads it, and the page renders as a manual page.
if [ -f "$BUILD/tools/luxtune-sim.1" ]; then
    MAN="$WORK/prefix/share/man/man1/luxtune-sim.1"
    COMPLETION="$WORK/prefix/share/bash-completion/completions/luxtune-sim"
    for file in "$MAN" "$COMPLETION"; do
        [ -f "$file" ] || { echo "the prefix lacks $file" >&2; exit 1; }
    done
    bash -c ". '$COMPLETION' && complete -p luxtune-sim" >/dev/null ||
        { echo "the bash completion does not register luxtune-sim" >&2; exit 1; }
    grep -q '^\.TH LUXTUNE.-SIM 1' "$MAN" || { echo "$MAN is not a manual page" >&2; exit 1; }
    if command -v groff >/dev/null; then
        [ -z "$(groff -man -Tutf8 -ww -z "$MAN" 2>&1)" ] ||
            { echo "$MAN has troff warnings" >&2; exit 1; }
    fi
fi

FLAGS=""
[ -n "${LUXTUNE_SANITIZE:-}" ] && FLAGS="-fsanitize=$LUXTUNE_SANITIZE"
TOOLCHAIN_ARG=""
[ -n "${LUXTUNE_TOOLCHAIN:-}" ] && TOOLCHAIN_ARG="-DCMAKE_TOOLCHAIN_FILE=$LUXTUNE_TOOLCHAIN"
cmake -S "$SRC/examples/host" -B "$WORK/host" -DCMAKE_PREFIX_PATH="$WORK/prefix" $TOOLCHAIN_ARG \
    -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" >/dev/null
cmake --build "$WORK/host" >/dev/null

PC="$WORK/prefix/lib/pkgconfig/luxtune.pc"
CFLAGS=$(PKG_CONFIG_PATH="$WORK/prefix/lib/pkgconfig" pkg-config --cflags luxtune)
LIBS=$(PKG_CONFIG_PATH="$WORK/prefix/lib/pkgconfig" pkg-config --libs luxtune)
[ -f "$PC" ]
"$CXX" -std=c++17 $FLAGS $CFLAGS "$SRC/examples/host/main.cpp" -o "$WORK/host_pc" $LIBS \
    -Wl,-rpath,"$WORK/prefix/lib"

for host in "$WORK/host/example_host" "$WORK/host_pc"; do
    rm -rf "$WORK/root"
    cp -r "$WORK/prefix/share/luxtune/device" "$WORK/root"
    LUXTUNE_ROOT="$WORK/root" "$@" "$host" >/dev/null
done
echo "installed prefix, CMake package and pkg-config file all serve a host"
