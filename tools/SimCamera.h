// The simulated camera's session: a working root holding the device's files, one controller per
// started channel bound to one shared video module, the clock and day/night the engineer set,
// the faults injected from the prompt, and the strictness of the checks.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ISensorController.h"
#include "RecordingVideoModule.h"
#include "SimRoot.h"
#include "SimStyle.h"

class SimCamera {
  public:
    // Each simulated second of the framework lasts this long, so the scheduler's one-second
    // pace runs fast.
    static constexpr double kTimeScale = 0.005;

    struct DeviceFacts {
        std::string strName;         // the variant whose machine information the root holds
        std::string strDescription;  // that file's first comment
        MachineInfo objInfo;
    };

    // What the stand-ins were told and cannot all tell back; a persistent root keeps the
    // clock, the day/night states and the selected channel for the next run.
    struct Memo {
        bool bRealClock = true;
        int nHour = 0;
        int nMinute = 0;
        std::map<int, int> mapDayNight;  // ISP channel -> state the engineer set
        int nChannel = 1;
        std::string strDisk = "ok";  // ok, full or ro
        int nPowerCutAt = 0;
        std::string strUnreadable;
    };

    explicit SimCamera(SimRoot& p_objRoot);
    // Stops every running channel; a persistent root keeps the session's memo.
    ~SimCamera();
    SimCamera(const SimCamera&) = delete;
    SimCamera& operator=(const SimCamera&) = delete;

    void requestQuit() { m_bQuit = true; }
    bool quitRequested() const { return m_bQuit; }
    bool strict() const { return m_bStrict; }
    void setStrict(bool p_bStrict) { m_bStrict = p_bStrict; }
    Memo& memo() { return m_stMemo; }
    SimRoot& workingRoot() { return m_objRoot; }
    const std::string& root() const { return m_objRoot.path(); }
    std::string hostPath(const std::string& p_strDevicePath) const {
        return m_objRoot.host(p_strDevicePath);
    }

    int channel() const { return m_stMemo.nChannel; }
    void selectChannel(int p_nChannel);
    // The channel given as an argument, or the selected one.
    int channelArg(const std::vector<std::string>& p_vecArgs, size_t p_nIndex) const;
    RecordingVideoModule& video() { return m_objVideo; }

    DeviceFacts device() const;
    std::vector<std::string> deviceNames() const;
    void useDevice(const std::string& p_strName);
    // Stops every channel and uses another variant: a temporary root forgets its stored
    // schemes; a persistent root keeps them, so it refuses (CommandError) another variant.
    void switchDevice(const std::string& p_strName);
    std::vector<ModuleConfigure> modules() const;

    // Starts the channel's controller; false when its init failed (the controller runs all
    // the same, as a host's would).
    bool start(int p_nChannel);
    void stop(int p_nChannel);
    // The channel's controller; CommandError when the channel is not running.
    ISensorController& running(int p_nChannel);
    bool isRunning(int p_nChannel) const { return m_mapControllers.count(p_nChannel) != 0; }
    std::vector<int> runningChannels() const;
    // What the controller makes of its channel number (a thermal camera's only controller is
    // camera 2).
    int cameraId(int p_nChannel) const;
    bool thermalChannel(int p_nChannel) const;
    int ispChannel(int p_nChannel) const { return cameraId(p_nChannel) - 1; }
    // User schemes of the channel; the factory slice is scheme number schemeCount().
    u32 schemeCount(int p_nChannel) const;
    // A scheme number, or "factory"; CommandError when out of range.
    u32 parseScheme(int p_nChannel, const std::string& p_strWord) const;
    int currentScheme(int p_nChannel);
    // A scheme's records as the controller holds them, in order (none without schemes).
    std::vector<KeyVal> schemeRecords(int p_nChannel, u32 p_nScheme);
    // The channel's dynamic style, asked for once per start (none when it is not running). Front
    // ends serving several clients may call it at once; start and stop must not run meanwhile.
    const StyleSettings& style(int p_nChannel);

  private:
    static std::string sessionFile(const SimRoot& p_objRoot);
    void restoreMemo();
    void forgetStyle(int p_nChannel);

    SimRoot& m_objRoot;
    bool m_bStrict = false;
    bool m_bQuit = false;
    bool m_bEverStarted = false;
    Memo m_stMemo;
    // Declared before the controllers: they notify it until they are gone.
    RecordingVideoModule m_objVideo;
    std::map<int, std::unique_ptr<ISensorController>> m_mapControllers;
    std::mutex m_mtxStyles;  // guards the map of styles, not the settings in it
    std::map<int, StyleSettings> m_mapStyles;
};
