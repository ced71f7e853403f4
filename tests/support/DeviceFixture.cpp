// SPDX-License-Identifier: Apache-2.0
#include "DeviceFixture.h"

#include "DeviceTree.h"

#include <cstring>

// The test root is built from the sample device tree named by LUXTUNE_DEVICE_TREE.
DeviceFixture::DeviceFixture() : LuxtuneTest(LUXTUNE_DEVICE_TREE) {}

void DeviceFixture::TearDown() {
    // Every controller started is uninitialised, in start order, before the base class tears the
    // root down.
    for (auto& pCtl : m_vecControllers)
        pCtl->uinit();
    m_vecControllers.clear();
    LuxtuneTest::TearDown();
}

void DeviceFixture::useVariant(const std::string& p_strName) {
    // A missing variant fails the check but lets the test go on.
    EXPECT_TRUE(root().useVariant(p_strName)) << "the device tree has no variant " << p_strName;
}

ModuleConfigure DeviceFixture::moduleFor(int p_nChannel) {
    return channelModule(p_nChannel);
}

ISensorController& DeviceFixture::start(int p_nChannel, const std::string& p_strDetail) {
    ModuleConfigure objModule = moduleFor(p_nChannel);
    if (!p_strDetail.empty()) objModule.setDetail(p_strDetail);
    return startWith(p_nChannel, objModule);
}

ISensorController& DeviceFixture::startWith(int p_nChannel, const ModuleConfigure& p_objModule) {
    // Each controller lives behind a unique_ptr, so references returned by start stay valid as the
    // vector grows.
    m_vecControllers.push_back(std::make_unique<ISensorController>());
    ISensorController& objCtl = *m_vecControllers.back();
    objCtl.setChannelID(p_nChannel);
    objCtl.setVideoStreamModule(&m_objVideo);
    // What init prints is kept off the terminal and shown only when a check fails inside it.
    captured([&] { objCtl.init(p_objModule); });
    return objCtl;
}

std::string DeviceFixture::schemeFile(int p_nCamera, u32 p_nScheme) const {
    return "/mnt/mtd/code/config_file/sensor" + std::to_string(p_nCamera) + "_" +
           std::to_string(p_nScheme) + ".cfg";
}

std::vector<KeyVal> DeviceFixture::stored(const std::string& p_strDevicePath) const {
    std::string strData = root().read(p_strDevicePath);
    // The file's bytes are read as a packed array of KeyVal; a remainder shorter than one record
    // is dropped, and empty data gives an empty vector without a copy.
    std::vector<KeyVal> vec(strData.size() / sizeof(KeyVal));
    if (!vec.empty()) memcpy(vec.data(), strData.data(), vec.size() * sizeof(KeyVal));
    return vec;
}
