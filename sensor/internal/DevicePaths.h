// SPDX-License-Identifier: Apache-2.0
// Every file of the device the library reads or writes, by its device path, with the names that
// depend on the channel. Internal to the library (the tests' support uses it too).
#pragma once

#include <cstdio>
#include <string>

#include "ZqTypes.h"

namespace luxtune {
namespace paths {

constexpr const char* kSchemeDir = "/mnt/mtd/code/config_file/";
constexpr const char* kVersionFile = "/mnt/mtd/code/config_file/snsversion.cfg";
constexpr const char* kMachineInfo = "/mnt/mtd/code/factory_setting/machineinfo.ini";
constexpr const char* kModuleConfig = "/hd1/moduleConfig/moduleConfig.xml";
constexpr const char* kStyleDir = "/hd1/moduleConfig/sensorConfig/style/";
constexpr const char* kDiversityDir = "/hd1/moduleConfig/sensorConfig/styleDiversity/";
constexpr const char* kDebugSwitch = "/tmp/Debug.sign";
constexpr const char* kErrorLog = "/mnt/mtd/log/SensorError.log";
constexpr const char* kSyncFov = "/mnt/mtd/hd1/program/config/sync_fov.ini";

// A scheme's parameter file: the thermal channel's by scheme only, any other by camera and
// scheme.
inline std::string schemeFile(int p_nCamera, bool p_bThermal, u32 p_nScheme) {
    char szName[128];
    if (p_bThermal) {
        snprintf(szName, sizeof szName, "/mnt/mtd/code/config_file/sensor-thermal%d.cfg",
                 static_cast<int>(p_nScheme));
    } else {
        snprintf(szName, sizeof szName, "/mnt/mtd/code/config_file/sensor%d_%d.cfg", p_nCamera,
                 static_cast<int>(p_nScheme));
    }
    return szName;
}

// The shell command that deletes a channel's scheme files (schemes 0 to 3 of a camera).
inline std::string schemeDeleteCommand(int p_nCamera, bool p_bThermal) {
    if (p_bThermal) return "rm -rf /mnt/mtd/code/config*/sensor-thermal*.cfg";
    char szCmd[128];
    snprintf(szCmd, sizeof szCmd, "rm -rf /mnt/mtd/code/config*/sensor%d_[0-3].cfg", p_nCamera);
    return szCmd;
}

// The style merged for a channel.
inline std::string mergedStyleFile(int p_nChannel) {
    char szName[64];
    snprintf(szName, sizeof szName, "/tmp/merge_style_ch%d.xml", p_nChannel);
    return szName;
}

}  // namespace paths
}  // namespace luxtune
