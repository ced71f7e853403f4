// SPDX-License-Identifier: Apache-2.0
#include "session/Root.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// A device path; whether this file exists under a persistent root tells if an earlier run already
// filled the root.
constexpr const char* kMachineInfo = "/mnt/mtd/code/factory_setting/machineinfo.ini";

// Every folder the library writes to, as a fresh temporary root has them.
constexpr const char* kDeviceFolders[] = {"/tmp", "/mnt/mtd/log", "/mnt/mtd/code/config_file",
                                          "/mnt/mtd/hd1/program/config"};

// skip_existing keeps any file already in the folder, so only the tree's missing files are added;
// the folders are then created in case the tree lacks them.
void fill(const std::string& p_strDir, const std::string& p_strTree) {
    std::error_code ec;
    fs::copy(p_strTree, p_strDir, fs::copy_options::recursive | fs::copy_options::skip_existing,
             ec);
    if (ec)
        throw std::runtime_error("cannot copy the device tree " + p_strTree + ": " + ec.message());
    for (const char* szFolder : kDeviceFolders) {
        fs::create_directories(p_strDir + szFolder, ec);
        if (ec)
            throw std::runtime_error("cannot create " + p_strDir + szFolder + ": " + ec.message());
    }
}

}  // namespace

// An empty TMPDIR counts as unset, so the copy goes under /tmp. The path is read back from the
// DeviceRoot that made the folder.
std::unique_ptr<SimRoot> SimRoot::temporary(const std::string& p_strTree) {
    std::unique_ptr<SimRoot> pRoot(new SimRoot);
    const char* szTmp = getenv("TMPDIR");
    pRoot->m_pTemporary = std::make_unique<zqsim::DeviceRoot>("luxtune-sim", p_strTree,
                                                              szTmp && *szTmp ? szTmp : "/tmp");
    pRoot->m_strPath = pRoot->m_pTemporary->path();
    return pRoot;
}

std::unique_ptr<SimRoot> SimRoot::persistent(const std::string& p_strDir,
                                             const std::string& p_strTree) {
    std::unique_ptr<SimRoot> pRoot(new SimRoot);
    std::error_code ec;
    fs::create_directories(p_strDir, ec);
    // Normalizing "work/" gives an absolute path ending in '/', which the next line drops; the
    // size check keeps a root of "/" as it is.
    pRoot->m_strPath = fs::absolute(p_strDir, ec).lexically_normal().string();
    if (pRoot->m_strPath.size() > 1 && pRoot->m_strPath.back() == '/') pRoot->m_strPath.pop_back();
    if (!fs::is_directory(pRoot->m_strPath, ec))
        throw std::runtime_error("cannot use " + p_strDir + " as the device root: not a folder");
    pRoot->m_bReused = fs::exists(pRoot->host(kMachineInfo), ec);
    if (!pRoot->m_bReused) fill(pRoot->m_strPath, p_strTree);
    // The earlier LUXTUNE_ROOT is saved here so that the destructor can put it back or unset it.
    const char* szOld = getenv("LUXTUNE_ROOT");
    pRoot->m_bHadRoot = szOld != nullptr;
    if (szOld) pRoot->m_strOldRoot = szOld;
    setenv("LUXTUNE_ROOT", pRoot->m_strPath.c_str(), 1);
    return pRoot;
}

SimRoot::~SimRoot() {
    if (m_pTemporary) return;  // its own destructor puts LUXTUNE_ROOT back
    if (m_bHadRoot) {
        setenv("LUXTUNE_ROOT", m_strOldRoot.c_str(), 1);
    } else {
        unsetenv("LUXTUNE_ROOT");
    }
}

// Copies variants/<p_strVariant>/machineinfo.ini over the machine information; false when that
// file is missing or the copy fails.
bool SimRoot::useVariant(const std::string& p_strVariant) const {
    std::error_code ec;
    fs::copy_file(host("/variants/" + p_strVariant + "/machineinfo.ini"), host(kMachineInfo),
                  fs::copy_options::overwrite_existing, ec);
    return !ec;
}

void SimRoot::keep() {
    // A persistent root is never removed, so nothing is needed for it.
    if (m_pTemporary) m_pTemporary->keep();
}
