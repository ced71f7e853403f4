// SPDX-License-Identifier: Apache-2.0
// The simulated camera's session: a working root holding the device's files, one controller per
// started channel bound to one shared video module, the clock and day/night the engineer set,
// the faults injected from the prompt, and the strictness of the checks. The root is made when
// the first command that needs it runs, so that help makes none.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ISensorController.h"
#include "RecordingVideoModule.h"
#include "session/Root.h"
#include "session/Style.h"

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
        std::string strCutOutcome;  // lost, kept, empty or torn ("": lost)
        std::string strUnreadable;
    };

    // A user scheme whose values differ from what its file holds: changes never flushed.
    struct Unflushed {
        int nChannel = 0;
        u32 nScheme = 0;
        std::string strFile;  // the scheme's file, as a device path
    };

    using RootMaker = std::function<std::unique_ptr<SimRoot>()>;
    explicit SimCamera(RootMaker p_fnMakeRoot);
    // Stops every running channel; a persistent root keeps the session's memo.
    ~SimCamera();
    SimCamera(const SimCamera&) = delete;
    SimCamera& operator=(const SimCamera&) = delete;

    void requestQuit() { m_bQuit = true; }
    bool quitRequested() const { return m_bQuit; }
    bool strict() const { return m_bStrict; }
    void setStrict(bool p_bStrict) { m_bStrict = p_bStrict; }
    Memo& memo() { return m_stMemo; }
    // Makes the working root unless it is made (std::runtime_error, saying why, when it cannot
    // be); true when this call made it.
    bool open();
    bool isOpen() const { return m_pRoot != nullptr; }
    // The root; std::logic_error before open, so that nothing reaches the machine's own paths.
    SimRoot& workingRoot() const;
    const std::string& root() const { return workingRoot().path(); }
    std::string hostPath(const std::string& p_strDevicePath) const {
        return workingRoot().host(p_strDevicePath);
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
    // schemes; a persistent root keeps them, so it refuses (RequestError) another variant.
    void switchDevice(const std::string& p_strName);
    std::vector<ModuleConfigure> modules() const;

    // Starts the channel's controller; false when its init failed (the controller runs all
    // the same, as a host's would).
    bool start(int p_nChannel);
    void stop(int p_nChannel);
    // The channel's controller; RequestError when the channel is not running.
    ISensorController& running(int p_nChannel);
    bool isRunning(int p_nChannel) const { return m_mapControllers.count(p_nChannel) != 0; }
    // Whether the channel was started in this session (stopped since or not).
    bool everStarted(int p_nChannel) const { return m_setStarted.count(p_nChannel) != 0; }
    std::vector<int> runningChannels() const;
    // What the controller makes of its channel number (a thermal camera's only controller is
    // camera 2).
    int cameraId(int p_nChannel) const;
    bool thermalChannel(int p_nChannel) const;
    int ispChannel(int p_nChannel) const { return cameraId(p_nChannel) - 1; }
    // User schemes of the channel; the factory slice is scheme number schemeCount().
    u32 schemeCount(int p_nChannel) const;
    // A scheme number, or "factory"; RequestError when out of range.
    u32 parseScheme(int p_nChannel, const std::string& p_strWord) const;
    int currentScheme(int p_nChannel);
    // A scheme's records as the controller holds them, in order (none without schemes).
    std::vector<KeyVal> schemeRecords(int p_nChannel, u32 p_nScheme);
    // The channel's dynamic style, asked for once per start (none when it is not running). Front
    // ends serving several clients may call it at once; start and stop must not run meanwhile.
    const StyleSettings& style(int p_nChannel);

    // Whether the file at the device path holds exactly these records: a save can fail without
    // the library saying so to its caller. Whatever stands at the path, a folder, a link or a
    // file of any size, is looked at no further than that needs.
    bool fileHolds(const std::string& p_strDevicePath,
                   const std::vector<KeyVal>& p_vecRecords) const;
    // The device path of a user scheme's file.
    std::string schemeFile(int p_nChannel, u32 p_nScheme) const;
    // The user schemes of a running channel whose values its files do not hold.
    std::vector<Unflushed> unflushed(int p_nChannel);
    // What stopped channels left unflushed, noted as they stopped (persistent roots only).
    const std::vector<Unflushed>& lostChanges() const { return m_vecLost; }

    // Where the trace commands start: calls and notifications logged before the marks are the
    // session's own (a channel started on its own) or ones the engineer has seen.
    size_t ispMark() const { return m_nIspMark; }
    void setIspMark(size_t p_nMark) { m_nIspMark = p_nMark; }
    size_t videoMark() const { return m_nVideoMark; }
    void setVideoMark(size_t p_nMark) { m_nVideoMark = p_nMark; }

    // Text a command shows while it runs (a followed trace), printed at once; none by default.
    void setLiveOutput(std::function<void(const std::string&)> p_fnLive) {
        m_fnLive = std::move(p_fnLive);
    }
    void live(const std::string& p_strText) const {
        if (m_fnLive) m_fnLive(p_strText);
    }

  private:
    static std::string sessionFile(const SimRoot& p_objRoot);
    void restoreMemo();
    void forgetStyle(int p_nChannel);

    void noteLostChanges(int p_nChannel);

    RootMaker m_fnMakeRoot;
    // Declared first: it outlives everything that writes into it.
    std::unique_ptr<SimRoot> m_pRoot;
    bool m_bStrict = false;
    bool m_bQuit = false;
    bool m_bEverStarted = false;
    Memo m_stMemo;
    std::set<int> m_setStarted;
    std::vector<Unflushed> m_vecLost;
    size_t m_nIspMark = 0;
    size_t m_nVideoMark = 0;
    std::function<void(const std::string&)> m_fnLive;
    // Declared before the controllers: they notify it until they are gone.
    RecordingVideoModule m_objVideo;
    std::map<int, std::unique_ptr<ISensorController>> m_mapControllers;
    std::mutex m_mtxStyles;  // guards the map of styles, not the settings in it
    std::map<int, StyleSettings> m_mapStyles;
};
