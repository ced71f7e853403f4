// SPDX-License-Identifier: Apache-2.0
// The facts of the library its own tools show, read-only: what the key list says of each key
// (KeyTraits.h), the device paths the library uses, the device types that pick a channel's style
// (DevicePaths.h, DeviceTypes.h) and the bounded XML reading and printing (XmlText.h). The
// internal headers stay the one place these are written; this header only lets the tools name
// them without reaching into the library. Neither installed nor exported.
#pragma once

#include "internal/DevicePaths.h"
#include "internal/DeviceTypes.h"
#include "internal/KeyTraits.h"
#include "internal/XmlText.h"
