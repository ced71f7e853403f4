// SPDX-License-Identifier: Apache-2.0
// Temporary device roots for tests, tools and the simulated camera: see ZqSim.h.
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "ZqSim.h"

namespace fs = std::filesystem;

namespace zqsim {

namespace {

// Every folder of a device path the library reads or writes, so that a root without a device
// tree can take the library's files.
constexpr const char* kDeviceFolders[] = {"/tmp",
                                          "/mnt/mtd/log",
                                          "/mnt/mtd/code/config_file",
                                          "/mnt/mtd/code/factory_setting",
                                          "/mnt/mtd/hd1/program/config",
                                          "/hd1/moduleConfig/sensorConfig/style",
                                          "/hd1/moduleConfig/sensorConfig/styleDiversity"};

// The machine information file that useVariant overwrites with a variant's copy.
constexpr const char* kMachineInfo = "/mnt/mtd/code/factory_setting/machineinfo.ini";

// mkdtemp replaces the trailing XXXXXX in the string's own buffer with a unique suffix and creates
// the folder, so the returned string is the new folder's path; on failure the thrown message
// carries errno's text.
std::string makeTempFolder(const std::string& p_strName, const std::string& p_strParent) {
    std::string strTemplate = p_strParent + "/" + p_strName + "-XXXXXX";
    if (!mkdtemp(&strTemplate[0]))
        throw std::runtime_error("cannot create a device root under " + p_strParent + ": " +
                                 strerror(errno));
    return strTemplate;
}

// The tree is copied before the device folders are made; create_directories reports no error for a
// folder that already exists, so a tree that already holds some of them is fine.
void fillRoot(const std::string& p_strRoot, const std::string& p_strTree) {
    std::error_code ec;
    if (!p_strTree.empty()) {
        fs::copy(p_strTree, p_strRoot, fs::copy_options::recursive, ec);
        if (ec)
            throw std::runtime_error("cannot copy the device tree " + p_strTree + ": " +
                                     ec.message());
    }
    for (const char* szFolder : kDeviceFolders) {
        fs::create_directories(p_strRoot + szFolder, ec);
        if (ec)
            throw std::runtime_error("cannot create " + p_strRoot + szFolder + ": " + ec.message());
    }
}

}  // namespace

DeviceRoot::DeviceRoot(const std::string& p_strName, const std::string& p_strTree,
                       const std::string& p_strParent)
    : m_strPath(makeTempFolder(p_strName, p_strParent)) {
    // A constructor that throws runs no destructor, so a half-filled folder is removed here before
    // the exception goes on.
    try {
        fillRoot(m_strPath, p_strTree);
    } catch (...) {
        std::error_code ec;
        fs::remove_all(m_strPath, ec);
        throw;
    }
    // The old value is kept so the destructor can restore it; m_bHadRoot tells an unset variable
    // from one set to an empty string.
    const char* szOld = getenv("LUXTUNE_ROOT");
    m_bHadRoot = szOld != nullptr;
    if (szOld) m_strOldRoot = szOld;
    setenv("LUXTUNE_ROOT", m_strPath.c_str(), 1);
}

DeviceRoot::~DeviceRoot() {
    if (m_bHadRoot) {
        setenv("LUXTUNE_ROOT", m_strOldRoot.c_str(), 1);
    } else {
        unsetenv("LUXTUNE_ROOT");
    }
    std::error_code ec;
    // Errors go into ec and are dropped, so the destructor never throws.
    if (!m_bKeep) fs::remove_all(m_strPath, ec);
}

bool DeviceRoot::useVariant(const std::string& p_strVariant) const {
    std::error_code ec;
    // The variant lies inside the root, in the copied tree; a missing variant makes copy_file fail
    // and the result false.
    fs::copy_file(host("/variants/" + p_strVariant + "/machineinfo.ini"), host(kMachineInfo),
                  fs::copy_options::overwrite_existing, ec);
    return !ec;
}

}  // namespace zqsim
