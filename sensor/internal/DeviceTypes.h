// Device types that decide which channel drives a thermal sensor. Internal to the library.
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

}  // namespace luxtune
