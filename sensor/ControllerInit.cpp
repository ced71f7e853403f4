// SPDX-License-Identifier: Apache-2.0
// Initialisation and tear-down: where the configuration, the style, the factory values, the
// scheme files, the key-command table and the scheduler thread come together.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ISensorController.h"
#include "SensorFile.h"
#include "SensorStyle.h"
#include "internal/AtomicFile.h"
#include "internal/ControllerUnit.h"
#include "internal/DeviceFiles.h"
#include "internal/DevicePaths.h"

using luxtune::report::assertFailed;
using luxtune::report::check;

namespace {

using SchemeGuard = std::lock_guard<std::recursive_mutex>;

// On these boards a stream of encoder type 1 at most 255 lines high rules out beaway.
constexpr int kEncoderBeawayLimited = 1;
constexpr int kBeawayMaxHeight = 255;

// Scheme 1 of a day/night pair starts from the factory values with these changed.
const KeyVal kNightChanges[] = {{KEY_DN_MODE, 0},      {KEY_MAX_SHUTTER, 18},
                                {KEY_MIN_SHUTTER, 20}, {KEY_METER_AREA, 1},
                                {KEY_IR_MODE, 2},      {KEY_IR_MANUAL_STRG_NEAR, 40}};

void changeFirst(KeyVal* p_pArr, u32 p_nCount, u32 p_nKey, u32 p_nValue) {
    for (u32 i = 0; i < p_nCount; ++i) {
        if (p_pArr[i].key == p_nKey) {
            p_pArr[i].value = p_nValue;
            return;
        }
    }
}

// The lens is absent when the detail's lensId item is incomplete or reads 0.
bool detailHasLens(const std::string& p_strDetail) {
    size_t nName = p_strDetail.find("lensId");
    if (nName == std::string::npos) return false;
    size_t nEq = p_strDetail.find('=', nName);
    if (nEq == std::string::npos || p_strDetail.find(')', nEq) == std::string::npos) return false;
    return atoi(p_strDetail.c_str() + nEq + 1) != 0;
}

}  // namespace

bool ISensorController::init(const ModuleConfigure& p_objModuleConfigure) {
    SchemeGuard objSchemes(m_objSchemeLock);
    // init again without uinit, or after an init that could not build its arrays: start clean.
    if (m_ppUserKeyVal || m_pKeyCmdMap || m_stSysConf.szUIStyle) tearDown(SNS_SITE);
    clearStatus(SensorStatus::bInitialized);
    StatusScope objInitializing(m_stStatus, SensorStatus::bInitializing);
    BuilderScope objBuilding(m_idArrayBuilder);
    check(initSysConf(m_nCameraID, p_objModuleConfigure, &m_stSysConf) == SNS_SUCCESS, SNS_HERE,
          "SNS_SUCCESS == initSysConf(m_nCameraID,p_objModuleConfigure, &m_stSysConf)");
    const Site site = SNS_SITE;
    if (buildSchemeArrays(site)) {
        // A version file that already holds this version is not written again: every start
        // would otherwise cost a durable write to flash.
        bool bVersionCurrent = checkVersion(site);
        MachineInfo objMachineInfo;
        readDeviceFacts(objMachineInfo);
        loadSchemeFiles(site);
        publishArrays();  // filled: the host's threads may read them now
        if (!bVersionCurrent) {
            check(setVersion(m_nVersion) == SNS_SUCCESS, SNS_HERE,
                  "SNS_SUCCESS == setVersion(m_nVersion)", "m_nVersion(%d)\n", m_nVersion);
        }
        buildKeyCmdMap(site);
        startScheduler(site);
        readVideoFacts(objMachineInfo);
    }
    clearStatus(SensorStatus::bInitializing);
    setStatus(SensorStatus::bInitialized);
    luxtune::report::debug(SNS_HERE, "ISensorController::initSensor  success\n");
    return true;
}

// Factory values from the style, then one slice per scheme plus the factory slice. False (and
// no arrays) when memory runs out: every later call then finds no arrays and fails cleanly.
bool ISensorController::buildSchemeArrays(const Site& p_site) {
    // The factory array has room for one record per table row, as many as a style may give.
    std::vector<KeyVal> vecFactory(static_cast<size_t>(m_nKeyCmdSum));
    u32 nKeyValSum = 0;
    // The call comes first: the message shows the count it leaves.
    int nRet = getFctData(m_nCameraID, m_stSysConf.szUIStyle, vecFactory.data(), &nKeyValSum,
                          m_bShowWDRFalg.load(), m_bShowLDCFlag.load(),
                          static_cast<u32>(vecFactory.size()));
    check(nRet == SNS_SUCCESS, SNS_AT(p_site),
          "SNS_SUCCESS == getFctData(m_nCameraID,m_stSysConf.szUIStyle, m_pFctKeyVal, "
          "&m_nKeyValSum,m_bShowWDRFalg,m_bShowLDCFlag)",
          "m_nKeyValSum(%d)\n", nKeyValSum);
    if (allocSchemeArrays(m_stSysConf.nSchemeSum, nKeyValSum, false)) {
        memcpy(m_pFctKeyVal, vecFactory.data(), nKeyValSum * sizeof(KeyVal));
        return true;
    }
    assertFailed(SNS_AT(p_site), "NULL != m_ppUserKeyVal", "nSchemeSum(%d) m_nKeyValSum(%d)\n",
                 static_cast<int>(m_stSysConf.nSchemeSum), static_cast<int>(nKeyValSum));
    releaseArrays();
    m_nKeyValSum = 0;
    return false;
}

// Scheme files of another parameter layout are deleted, to be created anew from the factory.
// True when the version file holds this library's version.
bool ISensorController::checkVersion(const Site& p_site) {
    luxtune::removeLeftoverTemp(luxtune::paths::kVersionFile);
    u32 nVersion = 0;
    if (getVersion(&nVersion) == 0 && nVersion == m_nVersion) return true;
    luxtune::report::warn(
        SNS_AT(p_site),
        "check the sensor version,   local(%u) --> libluxtune.so(%u), source the cmd: rm -rf "
        "/mnt/mtd/code/config*/sensor*\n",
        nVersion, m_nVersion);
    deleteSchemeFiles();
    return false;
}

void ISensorController::readDeviceFacts(MachineInfo& p_objMachineInfo) {
    luxtune::files::parseMachineInfo(kMachineInfoPath, p_objMachineInfo);
    DeviceType objDeviceType;
    objDeviceType.setDeviceTypeId(p_objMachineInfo.getDeviceType());
    std::string strDetail = m_stSysConf.moduleConfig.szDetail;
    if (strDetail.find("(isInfrared=17)") != std::string::npos) {
        puts("#### m_bisLimitedIrPower is true!");
        m_bisLimitedIrPower = true;
    }
    if (!detailHasLens(strDetail)) m_bHasLens = false;
    if (objDeviceType.getDeviceTypeId() == DeviceType::LPR &&
        strDetail.find("(isInfrared=0)") == std::string::npos &&
        strDetail.find("(isInfrared=1)") == std::string::npos) {
        m_bLprScheme = true;
    }
}

void ISensorController::loadSchemeFiles(const Site& p_site) {
    for (u32 s = 0; s < m_stSysConf.nSchemeSum; ++s) {
        char szName[128];
        schemeFileName(s, szName);
        luxtune::removeLeftoverTemp(szName);
        if (!luxtune::files::exists(szName)) createSchemeFile(s, szName);
        // What a short file does not reach keeps the factory value.
        memcpy(m_ppUserKeyVal[s], m_pFctKeyVal, m_nKeyValSum * sizeof(KeyVal));
        readSchemeFile(p_site, szName, m_ppUserKeyVal[s]);
        if (s == 0) {
            u32 nMode = 0;
            if (getKeyValFromCache(0, KEY_SCHEME_MODE, nMode) >= 0) {
                m_bSchemeByTime.store(nMode == 1);
                m_bSchemeByDN.store(nMode == 2);
            }
        }
    }
}

void ISensorController::createSchemeFile(u32 p_nScheme, char* p_szName) {
    if (m_bLprScheme && p_nScheme == 1) {
        memcpy(m_pLprKeyVal, m_pFctKeyVal, m_nKeyValSum * sizeof(KeyVal));
        for (const KeyVal& stChange : kNightChanges)
            changeFirst(m_pLprKeyVal, m_nKeyValSum, stChange.key, stChange.value);
        keyValToFile(p_szName, m_pLprKeyVal, m_nKeyValSum);
        return;
    }
    if (!m_bLprScheme && p_nScheme == 0)
        setKeyValToCache(m_stSysConf.nSchemeSum, KEY_SCHEME_MODE, 0, true);
    keyValToFile(p_szName, m_pFctKeyVal, m_nKeyValSum);
}

// The first scheme, one scheduler pass on this thread, then the thread itself.
void ISensorController::startScheduler(const Site& p_site) {
    if (!m_bSchemeByDN.load() && !m_bSchemeByTime.load()) switch_to(0, false);
    sensorThread();
    check(m_pSensorThread->start(), SNS_AT(p_site), "m_pSensorThread->start()");
}

// What the video module says the style may show, for the styles built from now on.
void ISensorController::readVideoFacts(const MachineInfo& p_objMachineInfo) {
    m_bShowWDRFalg.store(true);
    m_bShowLDCFlag.store(false);
    setshowBeawayFalg(true);
    if (!m_pVideoStreamModule) return;  // no module: nothing to ask
    std::vector<AVStreamParam> vecStreams;
    m_pVideoStreamModule->getStreamParams(vecStreams);
    const std::string& strModel = p_objMachineInfo.getHardwareModel();
    for (const AVStreamParam& objStream : vecStreams) {
        if ((strModel == "Hi3516AV200" || strModel == "Hi3516AV200Thermal") &&
            objStream.getVideoEncoderType() == kEncoderBeawayLimited &&
            objStream.getVideoHeight() <= kBeawayMaxHeight) {
            setshowBeawayFalg(false);
        }
    }
    LimitedFramesWDRModeParam objLimited;
    m_pVideoStreamModule->getLimitedFramesWDRMode(m_nCameraID, objLimited);
    if (objLimited.getLimitFramesModeId() == 0 && objLimited.getLimitWdr() == 1)
        m_bShowWDRFalg.store(false);
    if (objLimited.getLDCSupport() && objLimited.getLDCSwitch()) m_bShowLDCFlag.store(true);
}

void ISensorController::uinit() {
    if (!testStatus(SensorStatus::bInitialized)) return;
    tearDown(SNS_SITE);
}

void ISensorController::tearDown(const Site& p_site) {
    StatusScope objUninitializing(m_stStatus, SensorStatus::bUninitializing);
    m_bShutterCmdOnce.store(true);
    // The thread only tries the scheme lock, so stopping it while holding the lock is safe.
    check(m_pSensorThread->stop(), SNS_AT(p_site), "m_pSensorThread->stop()");
    SchemeGuard objSchemes(m_objSchemeLock);
    releaseArrays();
    uinitSysConf(&m_stSysConf);
    m_nLastScheme.store(kNoScheme);
    m_nCurScheme.store(kNoScheme);
    m_nParamMode.store(1);
    m_nKeyValSum = 0;
}

// The configuration the channel was started with, for a fresh start.
ModuleConfigure ISensorController::keptModuleConfigure() {
    ModuleConfigure objModule;
    objModule.setDetail(m_stSysConf.moduleConfig.szDetail);
    objModule.setModuleId(static_cast<int>(m_stSysConf.moduleConfig.nModuleId));
    objModule.setParameters(m_stSysConf.moduleConfig.szParameters);
    if (!luxtune::report::above(5)) return objModule;
    // At high debug levels the configuration is read afresh from the device, when it has one.
    MachineInfo objMachineInfo;
    luxtune::files::parseMachineInfo(kMachineInfoPath, objMachineInfo);
    std::vector<ModuleConfigure> vecModules;
    luxtune::files::parseModules(luxtune::paths::kModuleConfig, objMachineInfo.getHardwareModel(),
                                 objMachineInfo.getHardwareCode(), vecModules);
    return vecModules.empty() ? objModule : vecModules.front();
}

bool ISensorController::resetParameters() {
    ZqMutexManager objGuard(m_objMutex, __FILE__, __LINE__);
    // For the whole reset, as init holds it: the arrays and the scheme count stay as read here.
    SchemeGuard objSchemes(m_objSchemeLock);
    if (!testStatus(SensorStatus::bInitialized) || !m_ppUserKeyVal)
        return false;  // nothing to reset
    StatusScope objResetting(m_stStatus, SensorStatus::bResetting);
    check(switch_to(static_cast<int>(m_stSysConf.nSchemeSum), false) == SNS_SUCCESS, SNS_HERE,
          "SNS_SUCCESS == switch_to(m_stSysConf.nSchemeSum)", "m_stSysConf.nSchemeSum(%d)\n",
          static_cast<int>(m_stSysConf.nSchemeSum));
    deleteSchemeFiles();
    ModuleConfigure objModuleConfigure = keptModuleConfigure();
    uinit();
    check(init(objModuleConfigure), SNS_HERE, "init(objModuleConfigure)");
    m_nCurScheme.store(0);
    return true;
}
