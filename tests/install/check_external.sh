#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds libluxtune and the plug-ins against an "outside" platform: the stand-ins installed alone
# (the component sim) stand for a firmware SDK, given by header folder and library files. Then a
# host is built against both prefixes and run.
#   check_external.sh <build dir> <source dir>
set -eu
BUILD=$1
SRC=$2
WORK=$(mktemp -d /tmp/luxtune-external-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
SDK="$WORK/sdk"
cmake --install "$BUILD" --component sim --prefix "$SDK" >/dev/null
[ -f "$SDK/include/luxtune/sim/ZqFramework.h" ]
[ ! -e "$SDK/include/luxtune/ISensorController.h" ]
# The framework header a vendor matches holds only what the library uses of ZqFile.
for extra in mapPath exists rename syncDir remove modeCreateNew 'bool sync' isOpen; do
    if sed -n '/^class ZqFile {/,/^};/p' "$SDK/include/luxtune/sim/ZqFramework.h" | grep -q "$extra"; then
        echo "ZqFramework.h declares ZqFile $extra, which a vendor framework need not have" >&2
        exit 1
    fi
done

LIB=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
cmake -S "$SRC" -B "$WORK/build" -DLUXTUNE_PLATFORM=external -DLUXTUNE_WERROR=ON \
    -DLUXTUNE_PLATFORM_INCLUDE_DIRS="$SDK/include/luxtune/sim" \
    -DLUXTUNE_FRAMEWORK_LIBRARY="$SDK/$LIB/libzqframework.so" \
    -DLUXTUNE_ISP_LIBRARY="$SDK/$LIB/libia_ctrl.so" \
    -DLUXTUNE_VENDOR_ISP_LIBRARY="$SDK/$LIB/libvendor_isp.so" \
    -DLUXTUNE_BUILD_CONFORMANCE=ON >/dev/null
cmake --build "$WORK/build" -j"$(nproc)" >/dev/null
# What the library expects of the framework, checked against the "SDK's" framework.
LD_LIBRARY_PATH="$SDK/$LIB" "$WORK/build/tests/conformance/luxtune_framework_conformance" >/dev/null
cmake --install "$WORK/build" --prefix "$WORK/prefix" >/dev/null
[ -f "$WORK/prefix/$LIB/libluxtune.so.1" ]
[ -f "$WORK/prefix/$LIB/libsensor-imx678.so" ]
[ ! -e "$WORK/prefix/$LIB/libzqframework.so" ] # the platform's own libraries are not ours to ship

cmake -S "$SRC/examples/host" -B "$WORK/host" -DCMAKE_PREFIX_PATH="$WORK/prefix" >/dev/null
cmake --build "$WORK/host" >/dev/null
cp -r "$SRC/sim/device" "$WORK/root"
# On a camera the platform's libraries lie on the system's library path; here that is the SDK's.
LD_LIBRARY_PATH="$SDK/$LIB" "$WORK/host/example_host" --root "$WORK/root" >/dev/null
echo "libluxtune and the plug-ins build against an outside platform and serve a host"
