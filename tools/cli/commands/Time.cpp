// SPDX-License-Identifier: Apache-2.0
// Commands for time: the clock, the day/night state and the scheduler's passes.
#include "cli/Commands.h"
#include "ops/Operations.h"
#include "session/Camera.h"
#include "session/Words.h"

namespace {

// These are the bounds given to parseNumber: run takes 0 to 3600 simulated seconds, tick takes 1
// to 1000 passes, and a fixed clock takes hours 0 to 23 and minutes 0 to 59.
constexpr long long kMaxRunSeconds = 3600;
constexpr long long kMaxTicks = 1000;
constexpr int kLastHour = 23;
constexpr int kLastMinute = 59;

// An unchanged scheme is shown once, for example "scheme 1". A change shows both ends, for example
// "scheme 0 -> 1".
std::string changeText(const SchemeChange& p_stChange) {
    return p_stChange.before == p_stChange.after ? "scheme " + std::to_string(p_stChange.after)
                                                 : "scheme " + std::to_string(p_stChange.before) +
                                                       " -> " + std::to_string(p_stChange.after);
}

// "real" returns to the real clock. Anything else is split at its first colon and each half is
// bounded separately. For example, "7:05" gives hour 7 and minute 5. "24:00" passes 24 to
// parseNumber outside 0..23. A word without a colon is rejected before any parsing.
ClockReport clockFrom(SimCamera& p_objCamera, const std::string& p_strTime) {
    if (p_strTime == "real") return simops::useRealClock(p_objCamera);
    size_t nColon = p_strTime.find(':');
    if (nColon == std::string::npos)
        throw RequestError("'" + p_strTime + "' is not a time (hh:mm)");
    return simops::setClock(
        p_objCamera,
        static_cast<int>(simfmt::parseNumber(p_strTime.substr(0, nColon), 0, kLastHour)),
        static_cast<int>(simfmt::parseNumber(p_strTime.substr(nColon + 1), 0, kLastMinute)));
}

// Builds the header (clock, fixed or real, day or night, switching), then the selection text, then
// one line per window with its reason. It ends with the current scheme and the rule that chose it.
std::string scheduleText(const ScheduleReport& r) {
    std::string strText = "clock " + r.clock + (r.realClock ? "" : " (fixed)") +
                          ", the ISP reports " + (r.night ? "night" : "day") + ", switching " +
                          (r.switching ? "on" : "off") + "\n" +
                          selectionText(r.selection, r.schemeMode);
    for (const WindowState& stWindow : r.windows)
        strText += "scheme " + std::to_string(stWindow.scheme) + " window " + stWindow.why + "\n";
    return strText + "current scheme " + std::to_string(r.current) + ": " + r.rule + "\n";
}

Reply cmdSchedule(SimCamera& p_objCamera, const SimArgs&) {
    ScheduleReport stReport = simops::schedule(p_objCamera, p_objCamera.channel());
    return replyOf(stReport, scheduleText(stReport));
}

// No word reads the clock; a word fixes it or returns it to real time. Either way the reply shows
// the resulting time.
Reply cmdClock(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    ClockReport stClock =
        p_vecArgs.empty() ? simops::clock(p_objCamera) : clockFrom(p_objCamera, p_vecArgs[0]);
    Reply stReply = replyOf(stClock, "clock " + stClock.time + "\n");
    // Bare output carries the time only when the clock was just read, so "clock 07:59" prints
    // nothing in quiet mode.
    stReply.optBare = p_vecArgs.empty() ? stClock.time + "\n" : "";
    return stReply;
}

// optNight stays empty when no word is given, and dayNight then only reads the state. "night" sets
// true and "day" sets false; any other word is rejected.
Reply cmdDayNight(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    std::optional<bool> optNight;
    if (!p_vecArgs.empty()) {
        if (p_vecArgs[0] != "day" && p_vecArgs[0] != "night")
            throw RequestError("'" + p_vecArgs[0] + "' is neither day nor night");
        optNight = p_vecArgs[0] == "night";
    }
    DayNightReport stReport = simops::dayNight(p_objCamera, p_objCamera.channel(), optNight);
    Reply stReply =
        replyOf(stReport, "channel " + std::to_string(stReport.channel) + ": the ISP reports " +
                              (stReport.night ? "night\n" : "day\n"));
    // As with the clock, a bare value is given only for a read, not after setting the state.
    stReply.optBare = optNight ? "" : stReport.night ? "night\n" : "day\n";
    return stReply;
}

// Zero seconds is accepted. Each channel's scheme before and after the run is listed, changed or
// not.
Reply cmdRun(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    RunReport stReport =
        simops::run(p_objCamera, simfmt::parseNumber(p_vecArgs[0], 0, kMaxRunSeconds));
    std::string strText = "ran " + std::to_string(stReport.seconds) + " s\n";
    for (const SchemeChange& stChange : stReport.channels)
        strText +=
            "channel " + std::to_string(stChange.channel) + " " + changeText(stChange) + "\n";
    return actionOf(stReport, strText);
}

Reply cmdTick(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // With no word a single pass runs; an explicit count must be at least 1.
    long long nPasses = p_vecArgs.empty() ? 1 : simfmt::parseNumber(p_vecArgs[0], 1, kMaxTicks);
    TickReport stReport = simops::tick(p_objCamera, p_objCamera.channel(), nPasses);
    return actionOf(stReport, "channel " + std::to_string(stReport.change.channel) + ": " +
                                  std::to_string(stReport.passes) + " scheduler passes, " +
                                  changeText(stReport.change) + "\n");
}

}  // namespace

// "clock" and "daynight" carry no Needs entry, unlike the other three commands here. The help
// examples chain commands with ";" in one line.
std::vector<SimCommand> timeCommands() {
    return {
        {"schedule", "schedule", 0, 0,
         "switching, selection, each scheme's window, the clock, day/night and the rule that "
         "chose the scheme",
         "A window is read by position (start hour and minute, end hour and minute); the first "
         "window that holds the clock wins, and one whose start is not before its end never "
         "matches.\n  set KEY_SCHEME_START_HOUR=8,KEY_SCHEME_END_HOUR=18; clock 08:30; schedule",
         cmdSchedule, Needs::kChannel},
        {"clock", "clock [hh:mm|real]", 0, 1, "show or fix the device clock", "  clock 07:59",
         cmdClock},
        {"daynight", "daynight [day|night]", 0, 1,
         "show or set the day/night state the ISP reports",
         "The state of the selected channel's ISP channel. Schemes follow it when scheme 0 "
         "selects by day/night (KEY_SCHEME_MODE 2, set while scheme 0 is current: selection "
         "daynight) and switching is on: scheme 0 is then the day scheme and scheme 1 the night "
         "scheme, and the scheduler switches between them within a simulated second.\n"
         "  scheme 0; set KEY_SCHEME_MODE=2; switching on; daynight night; run 30; scheme",
         cmdDayNight},
        {"run", "run <seconds>", 1, 1, "let the scheduler threads run for simulated seconds",
         "One simulated second lasts 5 ms.\n  run 30", cmdRun, Needs::kChannel},
        {"tick", "tick [n]", 0, 1, "run n scheduler passes on this thread", "", cmdTick,
         Needs::kChannel},
    };
}
