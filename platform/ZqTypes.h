// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief Fixed-width names shared by the device framework, the ISP control library and
/// libluxtune.
#pragma once

#include <stdint.h>

typedef uint8_t u8;     ///< unsigned 8-bit
typedef uint16_t u16;   ///< unsigned 16-bit
typedef uint32_t u32;   ///< unsigned 32-bit: keys, values, schemes
typedef int32_t s32;    ///< signed 32-bit
typedef int64_t INT64;  ///< signed 64-bit: file lengths
