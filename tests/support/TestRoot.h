// SPDX-License-Identifier: Apache-2.0
// A temporary device root for one test: LUXTUNE_ROOT points at it while the test runs, and the
// simulated ISP, clock and diagnostics start from their defaults.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZqSim.h"

class TestRoot : public zqsim::DeviceRoot {
  public:
    // An empty root, or one holding a copy of the device tree p_strTree.
    explicit TestRoot(const std::string& p_strTree = "")
        : zqsim::DeviceRoot("luxtune-test", p_strTree) {}

    void write(const std::string& p_strDevicePath, const std::string& p_strContent) const;
    std::string read(const std::string& p_strDevicePath) const;
    bool exists(const std::string& p_strDevicePath) const;
    void remove(const std::string& p_strDevicePath) const;
    std::vector<std::string> lines(const std::string& p_strDevicePath) const;
    // The temporary files a save of the file leaves beside it ("<name>.tmp" and "<name>.tmp-..."),
    // as device paths.
    std::vector<std::string> tempFilesOf(const std::string& p_strDevicePath) const;
    void removeTempFilesOf(const std::string& p_strDevicePath) const;

    // Writes the machine information for a device type.
    void writeMachineInfo(int p_nDeviceType, const std::string& p_strModel = "NT98530") const;
    // Writes "/tmp/Debug.sign"; an empty text leaves an empty file.
    void writeDebugSwitch(const std::string& p_strContent) const;
};

// Base fixture: a fresh root and every simulated component reset.
class LuxtuneTest : public ::testing::Test {
  protected:
    // p_strTree: the device tree every test's root starts from ("" for an empty root).
    explicit LuxtuneTest(std::string p_strTree = "") : m_strTree(std::move(p_strTree)) {}
    void SetUp() override;
    void TearDown() override;

    TestRoot& root() const { return *m_pRoot; }

  private:
    std::string m_strTree;
    std::unique_ptr<TestRoot> m_pRoot;
};
