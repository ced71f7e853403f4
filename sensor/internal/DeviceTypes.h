// SPDX-License-Identifier: Apache-2.0
// Device types that decide which channel drives a thermal sensor and which style documents a
// channel reads. Internal to the library.
#pragma once

#include "ZqFramework.h"

namespace luxtune {

// Devices whose camera 2 is a thermal sensor (on a THERMAL_DEVICE every controller is camera 2).
constexpr bool isThermalPairDevice(int p_nType) {
    return p_nType == DeviceType::THERMAL_DEVICE ||
           p_nType == DeviceType::THERMAL_DOUBLE_SENSOR_DEVICE ||
           p_nType == DeviceType::THERMAL_DOUBLE_SENSOR_DOME_DEVICE ||
           p_nType == DeviceType::THERMAL_IPDOME || p_nType == DeviceType::DOMECORE_THERMAL_DEVICE;
}

// The suffix of a channel's style and diversity documents: "" (Style.xml), "_dome" or
// "_Thermal".
const char* styleSuffix(int p_nChannelID, s32 p_nDeviceType);

}  // namespace luxtune
