// SPDX-License-Identifier: Apache-2.0
// A scheme file read into a scheme's records, and the version check before it, on a controller
// set up without init: no start, so each input costs only the reads.
//
// Input: one byte, then the file bytes. The byte's low two bits choose the layout the records
// hold: 0 the sample style's, 1 that layout with every fourth record hidden (a file of the full
// layout is then of another layout), 2 its first half, 3 the sample's on the thermal channel.
// Bits 2-3 pick the scheme (0 to 3). With bit 4 the bytes are scheme bytes, separator byte,
// version bytes, and the version check runs first, as at a start.
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ControllerAccess.h"
#include "FuzzSupport.h"

namespace {

constexpr const char* kVersionFile = "/mnt/mtd/code/config_file/snsversion.cfg";
constexpr u32 kSchemeSum = 4;

std::vector<KeyVal> layoutOf(unsigned p_nLayout) {
    const std::vector<KeyVal>& vecSample = fuzz::sampleScheme();
    std::vector<KeyVal> vec;
    for (size_t i = 0; i < vecSample.size(); ++i) {
        if (p_nLayout == 1 && i % 4 == 3) continue;
        if (p_nLayout == 2 && i >= vecSample.size() / 2) break;
        vec.push_back(vecSample[i]);
    }
    return vec;
}

// One controller per layout, made at the first use and kept: the arrays are set anew per input.
ISensorController& controllerFor(unsigned p_nLayout) {
    static ISensorController* s_apCtl[4] = {};
    if (!s_apCtl[p_nLayout]) {
        s_apCtl[p_nLayout] = new ISensorController;
        if (p_nLayout == 3) {
            s_apCtl[p_nLayout]->setChannelID(2);
            Access::thermal(*s_apCtl[p_nLayout]) = true;
        }
    }
    return *s_apCtl[p_nLayout];
}

bool fileExists(const std::string& p_strDevicePath) {
    return access(fuzz::hostPath(p_strDevicePath).c_str(), F_OK) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize) {
    fuzz::beginInput(true);
    if (p_nSize == 0) return 0;
    uint8_t nChoice = p_pData[0];
    unsigned nLayout = nChoice & 3;
    u32 nScheme = (nChoice >> 2) & 3;
    bool bVersion = nChoice & 0x10;
    std::vector<std::string> vecParts =
        bVersion ? fuzz::splitParts(p_pData + 1, p_nSize - 1, 2)
                 : std::vector<std::string>{std::string(p_pData + 1, p_pData + p_nSize), ""};

    ISensorController& objCtl = controllerFor(nLayout);
    const std::vector<KeyVal> vecLayout = layoutOf(nLayout);
    Access::prepare(objCtl, kSchemeSum, vecLayout, nScheme);
    char szName[128];
    Access::schemeFileName(objCtl, nScheme, szName);
    fuzz::writeFile(szName, vecParts[0]);

    if (bVersion) {
        fuzz::writeFile(kVersionFile, vecParts[1]);
        bool bCurrent = Access::checkVersion(objCtl);
        const char kCurrent[4] = {8, 0, 0, 0};
        if (vecParts[1].size() >= 4 && memcmp(vecParts[1].data(), kCurrent, 4) == 0)
            FUZZ_CHECK(bCurrent);
        // Files of another version are gone before any is read.
        if (!bCurrent) FUZZ_CHECK(!fileExists(szName));
        if (!fileExists(szName)) return 0;
    }

    KeyVal* pScheme = Access::scheme(objCtl, nScheme);
    Access::readSchemeFile(objCtl, szName, pScheme);
    // Whatever the file holds, the records keep the layout's keys in the layout's order.
    for (size_t i = 0; i < vecLayout.size(); ++i)
        FUZZ_CHECK(pScheme[i].key == vecLayout[i].key);
    fuzz::removeFile(szName);
    return 0;
}
