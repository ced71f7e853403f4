# SPDX-License-Identifier: Apache-2.0
# Cross-compiling for the camera: AArch64 Linux with Debian's aarch64-linux-gnu toolchain and
# the arm64 libraries installed through multiarch. Programs built here run under qemu-aarch64.
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Tests and tools run under user-mode emulation with the arm64 loader and libraries installed
# through multiarch (the cross toolchain's own copy of the C library may be an older release).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

# pkg-config (FindOpenSSL asks it for hints) reads the target's .pc files, not the build
# machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
