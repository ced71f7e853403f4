// SPDX-License-Identifier: Apache-2.0
// Helpers of the fuzz targets: see FuzzSupport.h.
#include "FuzzSupport.h"

#include <fcntl.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ISensorController.h"
#include "RecordingVideoModule.h"
#include "SensorFile.h"
#include "StandIns.h"
#include "ZqSim.h"
#include "sensor.h"

namespace fuzz {

namespace {

// Set by deviceRoot. Until then, hostPath returns device paths unchanged and useVariant does
// nothing.
const zqsim::DeviceRoot* g_pRoot = nullptr;

std::string tempFolder() {
    const char* szTmp = getenv("TMPDIR");
    return szTmp && *szTmp ? szTmp : "/tmp";
}

}  // namespace

void checkFailed(const char* p_szExpr, const char* p_szFile, int p_nLine) {
    fprintf(stderr, "%s:%d: check failed: %s\n", p_szFile, p_nLine, p_szExpr);
    // abort makes the failure a crash that the fuzzer records, after the message names the check.
    abort();
}

void silenceStdout() {
    static bool s_bDone = false;
    if (s_bDone) return;
    // The flag is set before the redirection, so a failed open is not retried on later calls. The
    // flush sends already-buffered output out before stdout moves to /dev/null.
    s_bDone = true;
    fflush(stdout);
    int fd = open("/dev/null", O_WRONLY);
    if (fd < 0) return;
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

const std::string& deviceRoot(bool p_bDeviceTree) {
    // Made at the first call and removed at exit, like the process's other statics.
    static const zqsim::DeviceRoot s_objRoot(
        "luxtune-fuzz", p_bDeviceTree ? LUXTUNE_DEVICE_TREE : "", tempFolder());
    g_pRoot = &s_objRoot;
    return s_objRoot.path();
}

std::string hostPath(const std::string& p_strDevicePath) {
    return g_pRoot ? g_pRoot->host(p_strDevicePath) : p_strDevicePath;
}

void writeFile(const std::string& p_strDevicePath, const std::string& p_strContent) {
    std::ofstream out(hostPath(p_strDevicePath), std::ios::binary | std::ios::trunc);
    out << p_strContent;
}

void removeFile(const std::string& p_strDevicePath) {
    unlink(hostPath(p_strDevicePath).c_str());
}

void useVariant(const char* p_szName) {
    if (g_pRoot) g_pRoot->useVariant(p_szName);
}

void resetState() {
    removeFile("/tmp/Debug.sign");
    resetStandIns();
    zqsim::setClock(12, 0);
}

void beginInput(bool p_bDeviceTree) {
    silenceStdout();
    deviceRoot(p_bDeviceTree);
    resetState();
}

std::vector<std::string> splitParts(const uint8_t* p_pData, size_t p_nSize, size_t p_nParts) {
    std::vector<std::string> vecParts(p_nParts);
    size_t nPart = 0;
    for (size_t i = 0; i < p_nSize; ++i) {
        // Once the last part is reached, further separators stay in it as data. With three parts
        // and input aSbScSd, where S is kSeparator, the parts are a, b and cSd. Input with fewer
        // separators leaves the trailing parts empty.
        if (p_pData[i] == kSeparator && nPart + 1 < p_nParts) {
            ++nPart;
        } else {
            vecParts[nPart].push_back(static_cast<char>(p_pData[i]));
        }
    }
    return vecParts;
}

std::unique_ptr<char[]> exactText(const std::string& p_strText) {
    // The buffer is exactly the text's size plus one byte for the terminator, with no spare room,
    // and embedded zero bytes are copied as they are.
    std::unique_ptr<char[]> pText(new char[p_strText.size() + 1]);
    memcpy(pText.get(), p_strText.data(), p_strText.size());
    pText[p_strText.size()] = '\0';
    return pText;
}

uint8_t ByteReader::byte() {
    // Once the input is used up, every byte reads as 0, so a reader never fails on short input.
    if (m_nSize == 0) return 0;
    --m_nSize;
    return *m_pData++;
}

int32_t ByteReader::int32() {
    uint32_t nValue = 0;
    for (int i = 0; i < 4; ++i)
        nValue |= static_cast<uint32_t>(byte()) << (8 * i);
    return static_cast<int32_t>(nValue);
}

std::string ByteReader::rest() {
    std::string str(reinterpret_cast<const char*>(m_pData), m_nSize);
    m_pData += m_nSize;
    m_nSize = 0;
    return str;
}

std::vector<KeyVal> sampleScheme() {
    static const std::vector<KeyVal> s_vecScheme = [] {
        std::ifstream in(LUXTUNE_DEVICE_TREE "/hd1/moduleConfig/sensorConfig/style/Style.xml");
        std::string strStyle((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
        TiXmlDocument doc;
        doc.Parse(strStyle.c_str());
        // Room is made for at most 1024 pairs; the vector is then trimmed to the count
        // style2KeyVal reports. The file is parsed once per process.
        std::vector<KeyVal> vec(1024);
        u32 nCount = 0;
        style2KeyVal(doc.RootElement(), vec.data(), &nCount, static_cast<u32>(vec.size()));
        vec.resize(nCount);
        return vec;
    }();
    return s_vecScheme;
}

RecordingVideoModule& bareVideo() {
    static RecordingVideoModule s_objVideo;
    return s_objVideo;
}

ISensorController& bareController() {
    // Made once and never destroyed, so no destructor runs as the process exits.
    static ISensorController* s_pCtl = [] {
        ISensorController* pCtl = new ISensorController;
        pCtl->setVideoStreamModule(&bareVideo());
        return pCtl;
    }();
    return *s_pCtl;
}

}  // namespace fuzz
