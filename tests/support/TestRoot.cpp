// SPDX-License-Identifier: Apache-2.0
#include "TestRoot.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "StandIns.h"
#include "ZqSim.h"

namespace fs = std::filesystem;

void TestRoot::write(const std::string& p_strDevicePath, const std::string& p_strContent) const {
    // Missing parent folders are created first. The create_directories overload used here throws
    // on failure.
    fs::create_directories(fs::path(host(p_strDevicePath)).parent_path());
    std::ofstream out(host(p_strDevicePath), std::ios::binary | std::ios::trunc);
    out << p_strContent;
}

std::string TestRoot::read(const std::string& p_strDevicePath) const {
    // A missing file yields an empty string.
    std::ifstream in(host(p_strDevicePath), std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

bool TestRoot::exists(const std::string& p_strDevicePath) const {
    return fs::exists(host(p_strDevicePath));
}

// Splits at the last '/': "/a/b/c.ini" gives folder "/a/b/" and prefix "c.ini.tmp", which matches
// "c.ini.tmp" and "c.ini.tmp-1". With no '/', npos + 1 wraps to 0, so the folder is "" and the
// whole path is the prefix.
std::vector<std::string> TestRoot::tempFilesOf(const std::string& p_strDevicePath) const {
    std::vector<std::string> vecNames;
    size_t nSlash = p_strDevicePath.rfind('/');
    std::string strDir = p_strDevicePath.substr(0, nSlash + 1);
    std::string strPrefix = p_strDevicePath.substr(nSlash + 1) + ".tmp";
    std::error_code ec;
    // The error_code overload turns a missing folder into an empty list instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(host(strDir), ec)) {
        std::string strName = entry.path().filename().string();
        if (strName.compare(0, strPrefix.size(), strPrefix) == 0)
            vecNames.push_back(strDir + strName);
    }
    return vecNames;
}

void TestRoot::removeTempFilesOf(const std::string& p_strDevicePath) const {
    // The names are device paths, so each goes back through remove()'s mapping.
    for (const std::string& strName : tempFilesOf(p_strDevicePath))
        remove(strName);
}

void TestRoot::remove(const std::string& p_strDevicePath) const {
    std::error_code ec;
    // A missing file is not an error.
    fs::remove(host(p_strDevicePath), ec);
}

std::vector<std::string> TestRoot::lines(const std::string& p_strDevicePath) const {
    std::vector<std::string> vec;
    std::ifstream in(host(p_strDevicePath));
    std::string strLine;
    // getline drops each '\n', so a trailing line feed adds no empty entry; a missing file gives
    // an empty vector.
    while (std::getline(in, strLine))
        vec.push_back(strLine);
    return vec;
}

void TestRoot::writeMachineInfo(int p_nDeviceType, const std::string& p_strModel) const {
    // For (3, "NT98530") this writes
    // "[machine]\ndevice_type=3\nhardware_model=NT98530\nhardware_code=T1\n".
    write("/mnt/mtd/code/factory_setting/machineinfo.ini",
          "[machine]\ndevice_type=" + std::to_string(p_nDeviceType) +
              "\nhardware_model=" + p_strModel + "\nhardware_code=T1\n");
}

void TestRoot::writeDebugSwitch(const std::string& p_strContent) const {
    write("/tmp/Debug.sign", p_strContent);
}

void LuxtuneTest::SetUp() {
    // The root is made before resetStandIns because the reset reads the debug level from the
    // current root. The real clock is set last.
    m_pRoot = std::make_unique<TestRoot>(m_strTree);
    resetStandIns();
    zqsim::useRealClock();
}

void LuxtuneTest::TearDown() {
    // The root is destroyed after every test, so the next test starts from a new one.
    m_pRoot.reset();
}
