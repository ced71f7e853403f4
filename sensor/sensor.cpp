// SPDX-License-Identifier: Apache-2.0
// Source unit "sensor": the per-channel system configuration (the diagnostics switches, also
// declared in sensor.h, live with the reports in Report.cpp).
#include "sensor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SensorFile.h"
#include "SensorStyle.h"
#include "internal/DeviceFiles.h"
#include "internal/DevicePaths.h"
#include "internal/DeviceTypes.h"
#include "internal/Report.h"
#include "internal/XmlText.h"

using luxtune::report::assertFailed;
using luxtune::report::check;

namespace {

constexpr const char* kSrcUnit = "sensor";
constexpr const char* kMachineInfo = luxtune::paths::kMachineInfo;
constexpr const char* kStyleDir = luxtune::paths::kStyleDir;
constexpr const char* kDiversityDir = luxtune::paths::kDiversityDir;
// Used when the detail has no readable "max_scheme" item and when it asks for more than
// kMaxSchemes.
constexpr u32 kDefaultSchemes = 4;
constexpr u32 kMaxSchemes = 16;

// The device types the configuration accepts, and which of them take Style.xml (every other
// type takes the dome documents, an unaccepted one included).
struct DeviceStyle {
    int nType;
    bool bStyleXml;
};
// Searched linearly by deviceStyleOf; a type missing here is refused by readDeviceType and still
// gets the dome documents from styleSuffix.
constexpr DeviceStyle kDeviceStyles[] = {
    {DeviceType::IPCAMERA, true},
    {DeviceType::IPDOME, false},
    {DeviceType::LPR, true},
    {DeviceType::IPP, true},
    {DeviceType::HUMAN_TEMPERATURE, true},
    {DeviceType::THERMAL_DEVICE, true},
    {DeviceType::THERMAL_DOUBLE_SENSOR_DEVICE, true},
    {DeviceType::FISHEYE, true},
    {DeviceType::FACE_DETECT, true},
    {DeviceType::THERMAL_DOUBLE_SENSOR_DOME_DEVICE, true},
    {DeviceType::BINOCULAR_DEVICE, true},
    {DeviceType::THERMAL_IPDOME, false},
    {DeviceType::DOMECORE, false},
    {DeviceType::VEHICLE_DETECT, true},
    {DeviceType::DOMECORE_THERMAL_DEVICE, false},
    {DeviceType::AIMULTI_OBJECT_DETECT, false},
};

// The first row with the type, or null when the type is not listed.
const DeviceStyle* deviceStyleOf(s32 p_nType) {
    for (const DeviceStyle& style : kDeviceStyles) {
        if (style.nType == p_nType) return &style;
    }
    return nullptr;
}

bool isAcceptedDeviceType(s32 p_nType) {
    return deviceStyleOf(p_nType) != nullptr;
}

// Reads a whole document into a zeroed buffer of its length + 1; the document is the text up to
// its first zero byte, so zero padding after it (as flash images carry) is ignored. An oversized
// file is reported with the cap it passes and comes back as the empty text.
char* loadDocument(const luxtune::report::Site& p_site, const std::string& p_strPath,
                   bool& p_bRead) {
    // The nLen > 0 test comes first so that a negative length (an unreadable file) is never cast
    // to a huge size_t. For example, a 2 MiB file gives 2097152 > 1048576: it is reported and then
    // read as the empty text.
    INT64 nLen = getFileLen(p_strPath.c_str());
    if (nLen > 0 && static_cast<size_t>(nLen) > luxtune::kXmlMaxBytes) {
        assertFailed(SNS_AT(p_site), "file_len <= 1048576",
                     "file_name(%s) file_len(%lld): a style document holds at most %zu bytes\n",
                     p_strPath.c_str(), static_cast<long long>(nLen), luxtune::kXmlMaxBytes);
    }
    // A negative or oversized length becomes 0, so the buffer is one zero byte and the caller
    // still gets a text it can parse and free; only a failed calloc returns null.
    if (nLen < 0 || static_cast<size_t>(nLen) > luxtune::kXmlMaxBytes) nLen = 0;
    char* szText = static_cast<char*>(calloc(static_cast<size_t>(nLen) + 1, 1));
    // A read counts only when loadFromFile reports a positive count, so an empty file is reported
    // like a missing one.
    p_bRead = szText && loadFromFile(p_strPath.c_str(), szText, nLen) > 0;
    return szText;
}

// p_nSize must be at least 1. For example, a 600-character detail copied into the 512-byte field
// keeps 511 characters and the terminator.
void copyCut(char* p_szDest, size_t p_nSize, const std::string& p_strText) {
    size_t nLen = std::min(p_strText.size(), p_nSize - 1);  // longer texts are cut to the field
    memcpy(p_szDest, p_strText.data(), nLen);
    p_szDest[nLen] = '\0';
}

// The checks report but do not return, so the device type is taken from machineInfo even when the
// parse failed, unless g_bEnAssert ends the process.
void readDeviceType(const luxtune::report::Site& p_site, SysConfig* p_stSysConf) {
    MachineInfo machineInfo;
    check(luxtune::files::parseMachineInfo(kMachineInfo, machineInfo), SNS_AT(p_site),
          "SystemInfoParser::parseMachineInfo(\"/mnt/mtd/code/factory_setting/machineinfo.ini\", "
          "machineInfo)");
    p_stSysConf->nDeviceType = machineInfo.getDeviceType();
    check(isAcceptedDeviceType(p_stSysConf->nDeviceType), SNS_AT(p_site),
          "DeviceType::IPCAMERA == p_stSysConf->nDeviceType || DeviceType::FACE_DETECT == "
          "p_stSysConf->nDeviceType || DeviceType::VEHICLE_DETECT == p_stSysConf->nDeviceType || "
          "DeviceType::AIMULTI_OBJECT_DETECT == p_stSysConf->nDeviceType || DeviceType::IPDOME "
          "== "
          "p_stSysConf->nDeviceType || DeviceType::LPR == p_stSysConf->nDeviceType || "
          "DeviceType::IPP "
          "== p_stSysConf->nDeviceType || DeviceType::HUMAN_TEMPERATURE == "
          "p_stSysConf->nDeviceType || "
          "DeviceType::THERMAL_DEVICE == p_stSysConf->nDeviceType || "
          "DeviceType::THERMAL_DOUBLE_SENSOR_DEVICE == p_stSysConf->nDeviceType || "
          "DeviceType::FISHEYE "
          "== p_stSysConf->nDeviceType || DeviceType::DOMECORE == p_stSysConf->nDeviceType || "
          "DeviceType::THERMAL_DOUBLE_SENSOR_DOME_DEVICE == p_stSysConf->nDeviceType || "
          "DeviceType::BINOCULAR_DEVICE == p_stSysConf->nDeviceType || "
          "DeviceType::THERMAL_IPDOME == "
          "p_stSysConf->nDeviceType || DeviceType::DOMECORE_THERMAL_DEVICE == "
          "p_stSysConf->nDeviceType",
          "machineinfo, devicetype(%d) error, must be 1 or 4 or 8 or 9 or 13\n",
          p_stSysConf->nDeviceType);
}

}  // namespace

const char* luxtune::styleSuffix(int p_nChannelID, s32 p_nDeviceType) {
    // The thermal channel takes precedence over the table. For example, on a THERMAL_IPDOME
    // channel 2 gets "_Thermal" and channel 1 gets "_dome".
    if (p_nChannelID == 2 && isThermalPairDevice(p_nDeviceType)) return "_Thermal";
    const DeviceStyle* pStyle = deviceStyleOf(p_nDeviceType);
    return pStyle && pStyle->bStyleXml ? "" : "_dome";
}

int initSysConf(int p_nChannelID, const ModuleConfigure& p_objModuleConfigure,
                SysConfig* p_stSysConf) {
    // Zeroing leaves pstUIFiles null and nUIFileSum 0, which is how the list stays empty, and
    // makes every later early report leave the record in a state uinitSysConf can release.
    memset(p_stSysConf, 0, sizeof *p_stSysConf);
    ModuleConfig& stModule = p_stSysConf->moduleConfig;
    strcpy(stModule.szSpare1, "xxx");
    strcpy(stModule.szSpare2, "xxx");
    stModule.nModuleId = static_cast<u32>(p_objModuleConfigure.getModuleId());
    copyCut(stModule.szDetail, sizeof stModule.szDetail, p_objModuleConfigure.getDetail());
    copyCut(stModule.szParameters, sizeof stModule.szParameters,
            p_objModuleConfigure.getParameters());
    // A non-zero return means the item could not be read, so the default applies. For example,
    // "max_scheme=20" is reported and 4 schemes are used.
    if (getDetailFieldTou32(stModule.szDetail, "max_scheme", &p_stSysConf->nSchemeSum) != 0) {
        p_stSysConf->nSchemeSum = kDefaultSchemes;
    } else if (p_stSysConf->nSchemeSum > kMaxSchemes) {
        // Each scheme is a file and an array: a count no device needs is a damaged detail.
        assertFailed(SNS_HERE, "p_stSysConf->nSchemeSum <= 16", "max_scheme(%u), %u used\n",
                     p_stSysConf->nSchemeSum, kDefaultSchemes);
        p_stSysConf->nSchemeSum = kDefaultSchemes;
    }
    // This must run before the suffix is chosen, because styleSuffix depends on the device type it
    // stores.
    readDeviceType(SNS_SITE, p_stSysConf);

    const char* szSuffix = luxtune::styleSuffix(p_nChannelID, p_stSysConf->nDeviceType);
    std::string strStyleFileName = std::string(kStyleDir) + "Style" + szSuffix + ".xml";
    std::string strStyleDivFileName =
        std::string(kDiversityDir) + "StyleDiversity" + szSuffix + ".xml";
    bool bRead = false;
    // The record owns this buffer. mergeStyle is given its address, so whatever buffer it leaves
    // there is the one uinitSysConf frees.
    p_stSysConf->szUIStyle = loadDocument(SNS_SITE, strStyleFileName, bRead);
    check(bRead, SNS_HERE,
          "loadFromFile(strStyleFileName.c_str(), p_stSysConf->szUIStyle, "
          "getFileLen(strStyleFileName.c_str())) > 0");
    // bRead is reused here, and loadDocument overwrites it for the diversity document.
    char* ui_styleDiversity = loadDocument(SNS_SITE, strStyleDivFileName, bRead);
    check(bRead, SNS_HERE,
          "loadFromFile(strStyleDivFileName.c_str(), ui_styleDiversity, "
          "getFileLen(strStyleDivFileName.c_str())) > 0");
    check(mergeStyle(p_nChannelID, &p_stSysConf->moduleConfig, &p_stSysConf->szUIStyle,
                     ui_styleDiversity) == SNS_SUCCESS,
          SNS_HERE,
          "SNS_SUCCESS == mergeStyle(p_nChannelID,&p_stSysConf->moduleConfig, "
          "&p_stSysConf->szUIStyle, "
          "ui_styleDiversity)");
    // The diversity text is needed only for the merge; the merged style stays in the record.
    free(ui_styleDiversity);
    // The result is 0 whatever the checks above found; failures show only in the reports.
    return SNS_SUCCESS;
}

// Each UI record's two texts are freed before the array itself, and only when the array exists.
void uinitSysConf(SysConfig* p_stSysConf) {
    if (p_stSysConf->pstUIFiles) {
        for (u32 i = 0; i < p_stSysConf->nUIFileSum; ++i) {
            free(p_stSysConf->pstUIFiles[i].szUICommonFile);
            free(p_stSysConf->pstUIFiles[i].szUILanguageFile);
        }
        free(p_stSysConf->pstUIFiles);
        // Nulling the pointer and the count makes a second call skip this block.
        p_stSysConf->pstUIFiles = nullptr;
        p_stSysConf->nUIFileSum = 0;
    }
    // The style is freed without a test, since free accepts null, and then nulled so a repeated
    // call frees nothing twice.
    free(p_stSysConf->szUIStyle);
    p_stSysConf->szUIStyle = nullptr;
}
