// SPDX-License-Identifier: Apache-2.0
// The working root of the simulated camera: the device's files, mapped under LUXTUNE_ROOT. A
// temporary root is a fresh copy of the sample tree in TMPDIR (else /tmp), removed at the end
// unless kept; a persistent root (--root DIR) is made and filled on first use and reused as it was
// left, so that one run continues from what the last one flushed.
#pragma once

#include <memory>
#include <string>

#include "ZqSim.h"

class SimRoot {
  public:
    // Throws std::runtime_error, saying why, when the root cannot be made or used.
    static std::unique_ptr<SimRoot> temporary(const std::string& p_strTree);
    static std::unique_ptr<SimRoot> persistent(const std::string& p_strDir,
                                               const std::string& p_strTree);
    ~SimRoot();
    SimRoot(const SimRoot&) = delete;
    SimRoot& operator=(const SimRoot&) = delete;

    const std::string& path() const { return m_strPath; }
    std::string host(const std::string& p_strDevicePath) const {
        return m_strPath + p_strDevicePath;
    }
    bool isPersistent() const { return !m_pTemporary; }
    // A persistent root that an earlier run made.
    bool wasReused() const { return m_bReused; }
    // Makes the machine information that of the tree's variants/<p_strVariant>.
    bool useVariant(const std::string& p_strVariant) const;
    // Leaves a temporary root in place at the end.
    void keep();

  private:
    SimRoot() = default;

    std::string m_strPath;
    std::unique_ptr<zqsim::DeviceRoot> m_pTemporary;
    bool m_bReused = false;
    bool m_bHadRoot = false;  // LUXTUNE_ROOT was set before, to m_strOldRoot
    std::string m_strOldRoot;
};
