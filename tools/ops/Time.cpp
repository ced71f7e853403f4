// SPDX-License-Identifier: Apache-2.0
// Operations on time: the clock, the day/night state, the scheduler and why it chose a scheme.
#include <map>

#include "ControllerInspection.h"
#include "IaSim.h"
#include "ZqSim.h"
#include "ops/Operations.h"
#include "session/Interruption.h"
#include "session/Words.h"

namespace simops {

namespace {

constexpr size_t kWindowWords =
    5;  // scheme mode, then start hour, start minute, end hour, end minute
// Times are packed as hour * 100 + minute, so 7:30 is 730.
constexpr u32 kHundred = 100;

std::string hhmm(u32 p_nTime) {
    // For example, 730 splits into 7 and 30, and 1745 into 17 and 45.
    return simfmt::clockText(p_nTime / kHundred, p_nTime % kHundred);
}

// A scheme's window as the scheduler reads it: by position in the scheme's records.
WindowState windowOf(const std::vector<KeyVal>& p_vecRecords, u32 p_nScheme, u32 p_nNow) {
    // With fewer than five records, only the scheme is set and the rest keeps its defaults.
    // Records with values [m, 8, 0, 17, 30] give a window from 800 to 1730. The end is excluded,
    // so at 1730 the window "has ended". A start equal to the end is never valid, and holdsNow is
    // then false too.
    WindowState stWindow;
    stWindow.scheme = p_nScheme;
    if (p_vecRecords.size() < kWindowWords) return stWindow;
    stWindow.start = p_vecRecords[1].value * kHundred + p_vecRecords[2].value;
    stWindow.end = p_vecRecords[3].value * kHundred + p_vecRecords[4].value;
    stWindow.valid = stWindow.start < stWindow.end;
    stWindow.holdsNow = stWindow.start <= p_nNow && p_nNow < stWindow.end;
    std::string strSpan = hhmm(stWindow.start) + " to " + hhmm(stWindow.end);
    if (!stWindow.valid) {
        stWindow.why = strSpan + ": its start is not before its end, so it never matches";
    } else if (stWindow.holdsNow) {
        stWindow.why = strSpan + " holds " + hhmm(p_nNow);
    } else {
        stWindow.why = strSpan + (p_nNow < stWindow.start ? " starts later" : " has ended");
    }
    return stWindow;
}

int readDayNight(ISensorController& p_objController) {
    iasim::Unrecorded objQuiet;  // the camera's own look-up
    int nState = 0;
    // The status of the call is not checked; if it writes nothing, the state stays 0 and reads as
    // day.
    p_objController.getDNState(nState);
    return nState;
}

// Which scheme the rule in force wants now, and the rule in words.
void decide(ISensorController& p_objController, ScheduleReport& p_stReport) {
    // Manual selection leaves wanted as it was. Day/night maps night to scheme 1 and day to scheme
    // 0. Any other selection asks the controller's judgement first, which wins when it reports a
    // time window.
    std::string strNight = p_stReport.night ? "night" : "day";
    int nDayNightScheme = p_stReport.night ? 1 : 0;
    if (p_stReport.selection == "manual") {
        p_stReport.rule = "no rule: schemes change only when the host switches them";
        return;
    }
    if (p_stReport.selection == "day/night") {
        p_stReport.wanted = nDayNightScheme;
        p_stReport.rule = "schemes follow day/night: the ISP reports " + strNight + ", so scheme " +
                          std::to_string(nDayNightScheme);
        return;
    }
    int nScheme = 0, nSchedule = 0;
    p_objController.judgeCurScheme(nScheme, nSchedule);
    // A negative scheme turns into a huge size_t here, so it fails the bound as surely as one past
    // the last window, and windows is indexed only within range.
    if (nSchedule == ISensorController::kInsideWindow &&
        static_cast<size_t>(nScheme) < p_stReport.windows.size()) {
        p_stReport.wanted = nScheme;
        p_stReport.rule = "by time window: scheme " + std::to_string(nScheme) + "'s window " +
                          p_stReport.windows[static_cast<size_t>(nScheme)].why +
                          " (the first window that holds the time wins)";
    } else if (p_stReport.selection == "time") {
        p_stReport.wanted = 0;
        p_stReport.rule = "by time window: no window holds " + p_stReport.clock + ", so scheme 0";
    } else {
        p_stReport.wanted = nDayNightScheme;
        p_stReport.rule = "no window holds " + p_stReport.clock +
                          ": the day/night pair, and the "
                          "ISP reports " +
                          strNight + ", so scheme " + std::to_string(nDayNightScheme);
    }
}

void addOutlook(ScheduleReport& p_stReport) {
    // The note about scheme 0's KEY_SCHEME_MODE is added only under manual selection, where a
    // stored mode is not selecting anything.
    if (p_stReport.schemeMode != 0 && p_stReport.selection == "manual")
        p_stReport.rule +=
            "; scheme 0 holds KEY_SCHEME_MODE " + std::to_string(p_stReport.schemeMode) +
            ", which takes effect when set while scheme 0 is current (selection), or at init";
    // A negative wanted means no scheme is wanted, so there is nothing more to say. A switch is
    // pending only when switching is on and the wanted scheme differs from the current one.
    if (p_stReport.wanted < 0) return;
    if (!p_stReport.switching) {
        p_stReport.rule += "; but switching is off: the scheduler switches nothing";
    } else if (p_stReport.wanted != p_stReport.current) {
        p_stReport.pending = true;
        p_stReport.rule += "; the scheduler switches on its next pass";
    }
}

SchemeChange changeOver(SimCamera& p_objCamera, int p_nChannel, int p_nBefore) {
    // The scheme before comes from the caller's earlier read, and the scheme after is read now.
    return {p_nChannel, p_nBefore, p_objCamera.currentScheme(p_nChannel)};
}

}  // namespace

std::string selectionOf(ISensorController& p_objController) {
    // The day/night flag is checked before the time flag, so it wins when both are set. The
    // strings returned here are the ones decide compares against.
    luxtune::ControllerInspection stView = luxtune::inspectController(p_objController, false);
    if (stView.bSchemeByDayNight) return "day/night";
    if (!stView.bSchemeByTime) return "manual";
    return stView.bLprScheme ? "time, else day/night" : "time";
}

ScheduleReport schedule(SimCamera& p_objCamera, int p_nChannel) {
    ScheduleReport stReport;
    stReport.channel = p_nChannel;
    ISensorController& objController = p_objCamera.running(p_nChannel);
    ClockReport stClock = clock(p_objCamera);
    stReport.clock = stClock.time;
    stReport.realClock = stClock.real;
    // The night state, mode, current scheme and selection must all be filled before decide runs,
    // and decide must run before addOutlook, which reads wanted.
    stReport.night = readDayNight(objController) != 0;
    objController.getParamMode(stReport.mode);
    stReport.switching = stReport.mode == 1;
    stReport.current = p_objCamera.currentScheme(p_nChannel);
    stReport.selection = selectionOf(objController);
    // The time is read again here as a packed number for the windows, apart from the clock text
    // above.
    ZqTimeFields stNow = ZqDeviceTime::getCurrentTime();
    u32 nNow = stNow.hour * kHundred + stNow.minute;
    for (u32 s = 0; s < p_objCamera.schemeCount(p_nChannel); ++s) {
        std::vector<KeyVal> vecRecords = p_objCamera.schemeRecords(p_nChannel, s);
        // KEY_SCHEME_MODE is taken by position, from scheme 0's first record, which is the same
        // slot that windowOf treats as the scheme mode.
        if (s == 0 && !vecRecords.empty())
            stReport.schemeMode = static_cast<int>(vecRecords[0].value);
        stReport.windows.push_back(windowOf(vecRecords, s, nNow));
    }
    decide(objController, stReport);
    addOutlook(stReport);
    return stReport;
}

ClockReport clock(SimCamera& p_objCamera) {
    ZqTimeFields stNow = ZqDeviceTime::getCurrentTime();
    // The time comes from the device clock, and whether it is real comes from the memo.
    return {simfmt::clockText(stNow.hour, stNow.minute), p_objCamera.memo().bRealClock};
}

ClockReport setClock(SimCamera& p_objCamera, int p_nHour, int p_nMinute) {
    // Besides the simulated clock, the memo keeps the hour and minute and marks the clock as not
    // real.
    zqsim::setClock(p_nHour, p_nMinute);
    p_objCamera.memo().bRealClock = false;
    p_objCamera.memo().nHour = p_nHour;
    p_objCamera.memo().nMinute = p_nMinute;
    return clock(p_objCamera);
}

ClockReport useRealClock(SimCamera& p_objCamera) {
    // Only the flag is changed; the memo keeps the last hour and minute that were set.
    zqsim::useRealClock();
    p_objCamera.memo().bRealClock = true;
    return clock(p_objCamera);
}

DayNightReport dayNight(SimCamera& p_objCamera, int p_nChannel, std::optional<bool> p_optNight) {
    DayNightReport stReport;
    stReport.channel = p_nChannel;
    stReport.ispChannel = p_objCamera.ispChannel(p_nChannel);
    if (p_optNight) {
        // The state is set and remembered under the ISP channel, not the host channel, and is then
        // read back directly from the ISP. The read's status is not checked, so a nonzero value
        // reads as night and anything else as day.
        iasim::setDnState(stReport.ispChannel, *p_optNight ? 1 : 0);
        p_objCamera.memo().mapDayNight[stReport.ispChannel] = *p_optNight ? 1 : 0;
    }
    iasim::Unrecorded objQuiet;
    u32 nState = 0;
    ia_ioctrl_v2(stReport.ispChannel, IA_CMD_DN_STATE, IA_CMD_OPT_GET, &nState);
    stReport.night = nState != 0;
    return stReport;
}

double runWait(long long p_nSeconds) {
    // The requested seconds are scaled by the simulation's time scale, so 60 s at a scale of 0.5
    // waits 30.
    return static_cast<double>(p_nSeconds) * zqsim::timeScale();
}

RunStart runBegin(SimCamera& p_objCamera) {
    RunStart stStart;
    // channels and schemes are parallel lists: schemes[i] is the scheme of channels[i] at the
    // start.
    stStart.channels = p_objCamera.runningChannels();
    for (int nChannel : stStart.channels)
        stStart.schemes.push_back(p_objCamera.currentScheme(nChannel));
    return stStart;
}

// The channels running at either end: while a server waited, other requests may have stopped
// or started some.
RunReport runEnd(SimCamera& p_objCamera, const RunStart& p_stStart, long long p_nSeconds) {
    RunReport stReport;
    stReport.seconds = p_nSeconds;
    // Keying by channel sorts the output by channel. A channel that stopped during the wait keeps
    // an after of -1. A channel that started during the wait is added with only its channel set,
    // before its after is read.
    std::map<int, SchemeChange> mapChanges;
    for (size_t i = 0; i < p_stStart.channels.size(); ++i)
        mapChanges[p_stStart.channels[i]] = {p_stStart.channels[i], p_stStart.schemes[i], -1};
    for (int nChannel : p_objCamera.runningChannels()) {
        SchemeChange& stChange =
            mapChanges.try_emplace(nChannel, SchemeChange{nChannel}).first->second;
        stChange.after = p_objCamera.currentScheme(nChannel);
    }
    for (const auto& [nChannel, stChange] : mapChanges)
        stReport.channels.push_back(stChange);
    return stReport;
}

RunReport run(SimCamera& p_objCamera, long long p_nSeconds) {
    RunStart stStart = runBegin(p_objCamera);
    // The report is built even if the sleep was interrupted, and it gives the requested seconds
    // rather than the time that actually passed.
    simsig::sleepUnlessInterrupted(runWait(p_nSeconds));
    return runEnd(p_objCamera, stStart, p_nSeconds);
}

TickReport tick(SimCamera& p_objCamera, int p_nChannel, long long p_nPasses) {
    ISensorController& objController = p_objCamera.running(p_nChannel);
    int nBefore = p_objCamera.currentScheme(p_nChannel);
    TickReport stReport;
    // Runs the scheduler pass up to p_nPasses times and stops early on an interruption. passes
    // counts the completed passes; zero or negative runs none, but the change is still reported.
    for (; stReport.passes < p_nPasses && !simsig::interruption(); ++stReport.passes)
        objController.sensorThread();
    stReport.change = changeOver(p_objCamera, p_nChannel, nBefore);
    return stReport;
}

}  // namespace simops
