// SPDX-License-Identifier: Apache-2.0
// The smallest host of libluxtune: one controller on channel 1, a video module of its own, a
// setting written and read back, the UI style fetched, and the channel stopped again.
//
//   example_host --root DIR     on a development machine: DIR holds a copy of the sample device
//                               tree (share/luxtune/device in the install prefix)
//   example_host --device       on the camera itself: the device's own paths
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ISensorController.h"

namespace {

// The host's video pipeline, reduced to accepting what the controller tells it.
class ExampleVideo : public VideoStreamModule {
  public:
    int getStreamParams(std::vector<AVStreamParam>& p_vecStreams) const override {
        p_vecStreams.clear();
        return 0;
    }
    int notifySensorParam(int, int, int) const override { return 0; }
    int getLimitedFramesWDRMode(int, LimitedFramesWDRModeParam&) const override { return 0; }
    int isBusy() const override { return 0; }
};

// The module configuration of channel 1, as the host reads it from the device.
ModuleConfigure channelOne() {
    MachineInfo objInfo;
    SystemInfoParser::parseMachineInfo("/mnt/mtd/code/factory_setting/machineinfo.ini", objInfo);
    std::vector<ModuleConfigure> vecModules;
    ModuleConfigureParser::parse("/hd1/moduleConfig/moduleConfig.xml", objInfo.getHardwareModel(),
                                 objInfo.getHardwareCode(), vecModules);
    return vecModules.empty() ? ModuleConfigure() : vecModules.front();
}

bool isFolder(const char* p_szPath) {
    struct stat st;
    return stat(p_szPath, &st) == 0 && S_ISDIR(st.st_mode);
}

// Chooses where the library's device paths lead. The framework maps them under LUXTUNE_ROOT;
// without it they are the machine's own /mnt/mtd, /tmp and /hd1, which only the camera may use.
bool chooseRoot(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--root") == 0) {
        if (!isFolder(argv[2])) {
            fprintf(stderr, "example host: %s is not a folder\n", argv[2]);
            return false;
        }
        setenv("LUXTUNE_ROOT", argv[2], 1);
        return true;
    }
    if (argc == 2 && strcmp(argv[1], "--device") == 0) {
        unsetenv("LUXTUNE_ROOT");
        return true;
    }
    if (argc == 1 && getenv("LUXTUNE_ROOT") && *getenv("LUXTUNE_ROOT")) return true;
    fprintf(stderr,
            "usage: example_host --root DIR | --device\n"
            "Without a device root the library would read and write this machine's own /mnt/mtd,\n"
            "/tmp and /hd1. On a development machine give --root with a copy of the sample device\n"
            "tree (share/luxtune/device in the install prefix); on the camera give --device.\n");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!chooseRoot(argc, argv)) return 2;
    ExampleVideo objVideo;
    ISensorController objController;
    objController.setChannelID(1);
    objController.setVideoStreamModule(&objVideo);
    objController.init(channelOne());
    int nStatus = objController.setParameter(KEY_BRIGHTNESS, 64, true);
    int nValue = 0;
    bool bRead = objController.getParameter(KEY_BRIGHTNESS, nValue);
    std::string strStyle = objController.getUIStyleFile();
    objController.uinit();
    fprintf(stderr,
            "example host: sensor type %u, brightness set (status %d) and read back as %d, UI "
            "style %zu bytes\n",
            objController.getSensorType(), nStatus, nValue, strStyle.size());
    return nStatus == 0 && bRead && nValue == 64 && !strStyle.empty() ? 0 : 1;
}
