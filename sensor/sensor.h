// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief The per-channel system configuration and the diagnostics switches of libluxtune.
///
/// Source unit "sensor". The controller fills its configuration with initSysConf at the start of
/// ISensorController::init and releases it with uinitSysConf in ISensorController::uinit; a host
/// rarely calls either itself.
#pragma once

#include <atomic>

#include "SensorDef.h"
#include "ZqFramework.h"

/// The module's configuration as the controller keeps it.
struct ModuleConfig {
    u32 nModuleId;           ///< the sensor type (the ModuleConfigure's module id)
    char szSpare1[32];       ///< "xxx"; nothing else reads or sets it
    char szSpare2[10];       ///< "xxx"; nothing else reads or sets it
    char szParameters[256];  ///< the module's parameters text, cut to 255 characters
    char szDetail[512];      ///< items of the form (name=value), cut to 511 characters
};

/// One record of the UI file list (the library never fills the list; it stays empty).
struct UIFileInfo {
    u32 nId;                 ///< the UI id looked up by ISensorController::getUICommonFile
    u32 nReserved[4];        ///< not used
    char* szUILanguageFile;  ///< owned
    char* szUICommonFile;    ///< owned
};

/// @brief The configuration of one channel, filled by initSysConf and released by uinitSysConf.
struct SysConfig {
    ModuleConfig moduleConfig;  ///< the channel's module configuration
    u32 nSchemeSum;             ///< user schemes; scheme nSchemeSum holds the factory values
    u32 nUIFileSum;             ///< records in pstUIFiles
    UIFileInfo* pstUIFiles;     ///< the UI file list (owned; empty after initSysConf)
    char* szUIStyle;            ///< the merged UI style document, owned (malloc)
    s32 nDeviceType;            ///< the device type of the machine information
};

/// @brief Fills the channel's configuration: the module's texts, the scheme count, the device
/// type, and the UI style merged for this device.
///
/// The record is zeroed first, so it must not hold anything an earlier call allocated (release
/// that with uinitSysConf). The scheme count is the detail's "max_scheme" item (4 when it is
/// missing; a count above 16 is reported and 4 are used). The style and diversity documents are
/// chosen by the device type of the machine information and by the channel, and merged with
/// mergeStyle, which also writes "/tmp/merge_style_ch<channel>.xml". Failures (no machine
/// information, an unknown device type, a missing or malformed document) are reported; the
/// record then holds what could be filled, with an empty style in the worst case.
///
/// No lock; the controller calls it from ISensorController::init, on the thread running init.
/// @param p_nChannelID the controller's channel, counted from 1
/// @param p_objModuleConfigure the channel's module configuration
/// @param p_stSysConf the record to fill
/// @return Always 0 (#SNS_SUCCESS).
LUXTUNE_API int initSysConf(int p_nChannelID, const ModuleConfigure& p_objModuleConfigure,
                            SysConfig* p_stSysConf);
/// @brief Releases what initSysConf allocated: the UI file list and its texts, and the style.
///
/// The pointers are set to null and the list count to 0, so a second call does nothing; the
/// other fields keep their values. No lock.
LUXTUNE_API void uinitSysConf(SysConfig* p_stSysConf);

/// @name Diagnostics
/// The verbosity and the assertion switch, both read from "/tmp/Debug.sign" by updateDebugLevel
/// at every report, and shared by every controller of the process.
/// @{

/// @brief The debug level: 1 at load; -1 silences everything, 4 adds warnings, 6 adds debug
/// traces, 7 adds info. Assertions are shown and logged at 0 and above.
extern LUXTUNE_API std::atomic<s32> g_nDebugLevel;
/// @brief When true, the first failed assertion ends the process after it has been reported;
/// false at load.
extern LUXTUNE_API std::atomic<bool> g_bEnAssert;
/// @brief Re-reads "/tmp/Debug.sign" into g_nDebugLevel and g_bEnAssert.
///
/// Line 1 is the debug level (an empty line gives 1), line 2 the assertion switch (any non-zero
/// number turns it on). Without the file the level is 1 and the switch off; a file that cannot
/// be opened leaves both as they are. Every report calls it first, so an edit takes effect at
/// once. Any thread; no lock (each global is read and written whole).
LUXTUNE_API void updateDebugLevel();

/// @}
