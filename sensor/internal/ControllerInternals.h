// SPDX-License-Identifier: Apache-2.0
// The library's inspection interface: the controller's private state, for the library's own
// tools and tests. Internal: neither installed nor exported.
#pragma once

#include <cstring>
#include <vector>

#include "ISensorController.h"
#include "internal/Report.h"

namespace luxtune {

class ControllerInternals {
  public:
    // The site a table built from here reports for.
    static constexpr report::Site kSite{"ISensorController", "ControllerInternals",
                                        "luxtune::ControllerInternals"};

    using C = ISensorController;

    static void buildTable(C& c) { c.buildKeyCmdMap(kSite); }
    static keycmd* table(C& c) { return c.m_pKeyCmdMap; }
    static s32& keyCmdSum(C& c) { return c.m_nKeyCmdSum; }

    static std::atomic<u32>& status(C& c) { return c.m_stStatus; }
    static std::atomic<u32>& curScheme(C& c) { return c.m_nCurScheme; }
    static std::atomic<u32>& lastScheme(C& c) { return c.m_nLastScheme; }
    static std::atomic<s32>& paramMode(C& c) { return c.m_nParamMode; }
    static s32 cameraId(C& c) { return c.m_nCameraID; }
    static bool& thermal(C& c) { return c.m_bThermalChannel; }
    static std::atomic<bool>& hasLens(C& c) { return c.m_bHasLens; }
    static std::atomic<bool>& limitedIrPower(C& c) { return c.m_bisLimitedIrPower; }
    static std::atomic<bool>& lprScheme(C& c) { return c.m_bLprScheme; }
    static std::atomic<bool>& shutterOnce(C& c) { return c.m_bShutterCmdOnce; }
    static std::atomic<bool>& showWdr(C& c) { return c.m_bShowWDRFalg; }
    static std::atomic<bool>& showLdc(C& c) { return c.m_bShowLDCFlag; }
    static std::atomic<bool>& schemeByTime(C& c) { return c.m_bSchemeByTime; }
    static std::atomic<bool>& schemeByDN(C& c) { return c.m_bSchemeByDN; }
    static SensorZoomFocusParam& lens(C& c) { return c.m_objSensorZoomFocusParam; }
    static SysConfig& sysConf(C& c) { return c.m_stSysConf; }
    static u32 keyValSum(C& c) { return c.m_nKeyValSum; }
    static u32 version(C& c) { return c.m_nVersion; }
    static u32 lastSchedule(C& c) { return c.m_nLastSchedule; }
    static KeyVal* scheme(C& c, u32 p_nScheme) { return c.m_ppUserKeyVal[p_nScheme]; }
    // Whether the scheme arrays exist (from a successful init to uinit).
    static bool hasSchemes(C& c) { return c.m_ppUserKeyVal != nullptr; }
    static u32& lastScheduleRef(C& c) { return c.m_nLastSchedule; }
    static GThread* thread(C& c) { return c.m_pSensorThread; }
    // Frees the arrays and the table as an init that ran out of memory leaves them.
    static void dropArrays(C& c) {
        c.releaseArrays();
        c.m_nKeyValSum = 0;
    }
    // The stored-settings reads init makes, for a controller set up without init.
    static void schemeFileName(C& c, u32 p_nScheme, char (&p_szName)[128]) {
        c.schemeFileName(p_nScheme, p_szName);
    }
    static int readSchemeFile(C& c, char* p_szName, KeyVal* p_pScheme) {
        return c.readSchemeFile(kSite, p_szName, p_pScheme);
    }
    static bool checkVersion(C& c) { return c.checkVersion(kSite); }
    // Held while reading the scheme arrays beside a running controller.
    static std::recursive_mutex& schemeLock(C& c) { return c.m_objSchemeLock; }

    // Sets up the scheme arrays as init would: nSchemeSum user schemes plus the factory slice,
    // each holding p_vecFactory.
    static void setSchemes(C& c, u32 p_nSchemeSum, const std::vector<KeyVal>& p_vecFactory) {
        u32 nSum = static_cast<u32>(p_vecFactory.size());
        if (!c.allocSchemeArrays(p_nSchemeSum, nSum)) return;
        for (u32 s = 0; s <= p_nSchemeSum && nSum; ++s)
            memcpy(c.m_ppUserKeyVal[s], p_vecFactory.data(), nSum * sizeof(KeyVal));
    }

    // A controller ready for key work without init: table built, schemes set, scheme current.
    static void prepare(C& c, u32 p_nSchemeSum, const std::vector<KeyVal>& p_vecFactory,
                        u32 p_nCurrent = 0) {
        if (!c.m_pKeyCmdMap) c.buildKeyCmdMap(kSite);
        setSchemes(c, p_nSchemeSum, p_vecFactory);
        c.m_nCurScheme = p_nCurrent;
    }
};

}  // namespace luxtune
