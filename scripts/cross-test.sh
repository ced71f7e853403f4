#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Cross-builds everything for AArch64 (library, stand-ins, plug-ins, simulated camera, tests)
# and runs the whole test suite under qemu-aarch64. Installs what it needs from Debian first.
set -eu
cd "$(dirname "$0")/.."

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    dpkg --add-architecture arm64
    apt-get update -qq
fi
./scripts/install-deps.sh crossbuild-essential-arm64 qemu-user libtinyxml-dev:arm64 libgtest-dev:arm64 \
    libgmock-dev:arm64 libcpp-httplib-dev:arm64 libssl-dev:arm64 libmicrohttpd-dev:arm64 libedit-dev:arm64 \
    libxml2-dev:arm64

CMAKE_BUILD_PARALLEL_LEVEL=$(nproc) CTEST_PARALLEL_LEVEL=$(nproc) cmake --workflow --preset aarch64
file build-aarch64/sensor/libluxtune.so.1.0.0
