// SPDX-License-Identifier: Apache-2.0
// What the stand-ins received: the ISP calls, the video module's notifications, the UI style.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <utility>

#include "IaSim.h"
#include "ops/KeyNames.h"
#include "ops/Operations.h"
#include "session/Interruption.h"
#include "session/Words.h"

namespace simops {

namespace {

// Turns one logged ISP call into a trace line. The command number gets its name and sensor key,
// with key 0 when `keyOfCommand` finds none. The option code becomes its word.
TraceLine traceLine(const iasim::Call& p_stCall) {
    TraceLine stLine;
    stLine.channel = p_stCall.channel;
    stLine.cmd = p_stCall.cmd;
    stLine.name = simkeys::commandName(p_stCall.cmd);
    const SensorKeyInfo* pKey = simkeys::keyOfCommand(p_stCall.cmd);
    stLine.key = pKey ? pKey->nKey : 0;
    stLine.option = optionName(p_stCall.option);
    stLine.value = p_stCall.value;
    // Only calls with two or more words keep them. A call with one word or none leaves `words`
    // empty, shows just its value, and compares on the empty list in `sameCall`.
    if (p_stCall.words.size() > 1) stLine.words = p_stCall.words;
    stLine.status = p_stCall.status;
    stLine.kept = p_stCall.kept;
    return stLine;
}

// Two lines are the same call when every recorded field matches. `name` and `key` are left out
// because they follow from `cmd`, and `repeat` is the count being built.
bool sameCall(const TraceLine& p_stA, const TraceLine& p_stB) {
    return p_stA.channel == p_stB.channel && p_stA.cmd == p_stB.cmd &&
           p_stA.option == p_stB.option && p_stA.value == p_stB.value &&
           p_stA.words == p_stB.words && p_stA.status == p_stB.status && p_stA.kept == p_stB.kept;
}

// Copies a video notification and adds the name of its key.
Notification notificationOf(const RecordingVideoModule::Notification& p_stNote) {
    return {p_stNote.channel, p_stNote.key, simkeys::keyIdName(p_stNote.key), p_stNote.value};
}

// A run of identical calls is one line with its count: the scheduler reads the day/night state
// on every pass, and repeats would flood the trace.
void appendLines(const std::vector<iasim::Call>& p_vecCalls, std::vector<TraceLine>& p_vecLines) {
    // Example: get, get, get, set of one command on one channel gives two lines, with the first
    // line's `repeat` raised twice.
    for (const iasim::Call& stCall : p_vecCalls) {
        TraceLine stLine = traceLine(stCall);
        // Only the last line already in the vector is compared. A fresh vector per page means a
        // run split across two pages shows as two lines.
        if (!p_vecLines.empty() && sameCall(p_vecLines.back(), stLine)) {
            ++p_vecLines.back().repeat;
        } else {
            p_vecLines.push_back(stLine);
        }
    }
}

// How often a followed trace looks for new calls, in seconds of real time.
constexpr double kFollowPoll = 0.05;
// The most lines one followed trace keeps for its answer; the lines shown are not limited.
constexpr size_t kFollowKept = 10000;

// Shows each call as it comes; a run of identical ones is shown at its first call, and again
// with its count when it ends.
class Follower {
  public:
    // Keeps references to the report and the show function, so both must outlive the Follower; in
    // `followIsp` they are the caller's local and parameter.
    Follower(FollowReport& p_stReport, const std::function<void(const TraceLine&)>& p_fnShow)
        : m_stReport(p_stReport), m_fnShow(p_fnShow) {}

    // A repeat only raises the counts of the open run, and of its kept copy when that copy exists.
    // Any other line closes that run first and then opens its own.
    void take(const TraceLine& p_stLine) {
        if (m_bRun && sameCall(m_stLast, p_stLine)) {
            ++m_stLast.repeat;
            if (m_bKept) ++m_stReport.calls.back().repeat;
            return;
        }
        finish();
        m_stLast = p_stLine;
        m_bRun = true;
        // Whether a run is kept is decided once, at its first call. Once 10000 lines are kept,
        // each later run raises `dropped` by one however long it is, so `dropped` counts runs, not
        // calls.
        m_bKept = m_stReport.calls.size() < kFollowKept;
        if (m_bKept) {
            m_stReport.calls.push_back(p_stLine);
        } else {
            ++m_stReport.dropped;
        }
        // Shown at once, before any repeat of it is known.
        m_fnShow(p_stLine);
    }
    // Ends the run under way: its count, when it repeated.
    void finish() {
        // Only a run that repeated is shown a second time, now carrying its final count.
        if (m_bRun && m_stLast.repeat > 1) m_fnShow(m_stLast);
        m_bRun = false;
    }

  private:
    FollowReport& m_stReport;
    const std::function<void(const TraceLine&)>& m_fnShow;
    // The open run, with its count so far.
    TraceLine m_stLast;
    // Whether `m_stLast` is a run still open to repeats.
    bool m_bRun = false;
    // Whether the open run's first line went into `report.calls`, so that its repeats may raise
    // `calls.back()`.
    bool m_bKept = false;
};

}  // namespace

// Words for the option codes in traces, summaries and refusals; any other code reads "option?".
const char* optionName(int p_nOption) {
    switch (p_nOption) {
        case IA_CMD_OPT_SET:
            return "set";
        case IA_CMD_OPT_GET:
            return "get";
        case IA_CMD_OPT_GET_PARAM_RNAGE:
            return "range";
        case IA_CMD_OPT_CORRECT_PARAM:
            return "correct";
        case IA_CMD_OPT_GET_EXEC_STATUS:
            return "exec-status";
        default:
            return "option?";
    }
}

// Reads at most `p_nMax` calls from the cursor. `callsSince` is given the page's own `next` field,
// so where it leaves the cursor is what the page reports, and `more` comes back from it too.
TracePage ispTracePage(size_t p_nCursor, size_t p_nMax) {
    TracePage stPage;
    stPage.next = p_nCursor;
    appendLines(iasim::callsSince(stPage.next, p_nMax, stPage.more), stPage.calls);
    return stPage;
}

// Moves the caller's cursor to the end of the page, so repeated calls walk the log one page of
// `kTracePage` calls at a time.
TraceReport ispTraceSince(size_t& p_nCursor) {
    TracePage stPage = ispTracePage(p_nCursor, kTracePage);
    p_nCursor = stPage.next;
    return {std::move(stPage.calls)};
}

// The whole log from `p_nFrom`, unpaged. `from` keeps the start and `next` gets where the read
// ended.
TraceListing ispTrace(size_t p_nFrom) {
    TraceListing stListing;
    stListing.from = p_nFrom;
    stListing.next = p_nFrom;
    appendLines(iasim::callsSince(stListing.next), stListing.calls);
    return stListing;
}

// Counts the calls, sorts the distinct channels through the set, and groups by option in order of
// first appearance. Each option gets its call count and its distinct commands. `vecOptions` and
// `vecCommands` run in step with `stSummary.options` by index. Example: get 5, set 5, get 5, get 7
// gives get with 3 calls and commands 5 and 7, then set with 1 call and command 5.
TraceSummary ispSummary(size_t p_nFrom) {
    TraceSummary stSummary;
    std::set<int> setChannels;
    std::vector<int> vecOptions;
    std::vector<std::vector<int>> vecCommands;
    size_t nCursor = p_nFrom;
    for (const iasim::Call& stCall : iasim::callsSince(nCursor)) {
        ++stSummary.calls;
        setChannels.insert(stCall.channel);
        auto it = std::find(vecOptions.begin(), vecOptions.end(), stCall.option);
        // Taken before any `push_back`, so for a new option it equals the old size, which becomes
        // the new entry's index.
        size_t nAt = static_cast<size_t>(it - vecOptions.begin());
        if (it == vecOptions.end()) {
            vecOptions.push_back(stCall.option);
            vecCommands.emplace_back();
            stSummary.options.push_back({optionName(stCall.option), 0, {}});
        }
        ++stSummary.options[nAt].calls;
        std::vector<int>& vecSeen = vecCommands[nAt];
        // Each command is listed once per option, however often it was sent.
        if (std::find(vecSeen.begin(), vecSeen.end(), stCall.cmd) != vecSeen.end()) continue;
        vecSeen.push_back(stCall.cmd);
        std::string strName = simkeys::commandName(stCall.cmd);
        // A command without a name is listed by its number.
        stSummary.options[nAt].commands.push_back(strName.empty() ? std::to_string(stCall.cmd)
                                                                  : strName);
    }
    stSummary.channels.assign(setChannels.begin(), setChannels.end());
    return stSummary;
}

void clearIspTrace() {
    iasim::clearCalls();
}

size_t ispCallsLogged() {
    return iasim::callsLogged();
}

// Starts at the current end of the log, so only calls made while following are shown. A
// `p_dSeconds` of zero or less runs until interrupted.
FollowReport followIsp(double p_dSeconds, const std::function<void(const TraceLine&)>& p_fnShow) {
    FollowReport stReport;
    Follower objFollower(stReport, p_fnShow);
    auto tStart = std::chrono::steady_clock::now();
    auto tEnd = tStart + std::chrono::duration<double>(p_dSeconds);
    size_t nCursor = iasim::callsLogged();
    stReport.from = nCursor;
    for (;;) {
        bool bMore = false;
        for (const iasim::Call& stCall : iasim::callsSince(nCursor, kTracePage, bMore))
            objFollower.take(traceLine(stCall));
        // Checked after each batch, so calls already read are shown before the loop stops.
        stReport.interrupted = simsig::interruption() != 0;
        bool bOver = p_dSeconds > 0 && std::chrono::steady_clock::now() >= tEnd;
        if (stReport.interrupted || bOver) break;
        // Sleeps only after a short page: a full page means a backlog, which is read on without
        // pause.
        if (!bMore) simsig::sleepUnlessInterrupted(kFollowPoll);
    }
    // Closes the last run, so a trailing repeat still shows its count.
    objFollower.finish();
    // Where a later trace can resume without showing these calls again.
    stReport.next = nCursor;
    stReport.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    return stReport;
}

// Marks the log's length now; `found` reports only calls logged after this.
IspRefusals::IspRefusals() : m_nFirst(iasim::callsLogged()) {}

// Works on a local copy of the mark, so it stays const and can be asked again as the log grows.
std::vector<std::string> IspRefusals::found() const {
    size_t nCursor = m_nFirst;
    std::vector<std::string> vecFound;
    for (const iasim::Call& stCall : iasim::callsSince(nCursor)) {
        // Status 0 is not reported; every other status is.
        if (stCall.status == 0) continue;
        // Only a set has its value added, since that is the value the ISP refused.
        vecFound.push_back(
            "the ISP answered " + std::to_string(stCall.status) + " to cmd " +
            simkeys::commandLabel(stCall.cmd) + " " + optionName(stCall.option) +
            (stCall.option == IA_CMD_OPT_SET ? " " + std::to_string(stCall.value) : std::string()));
    }
    return vecFound;
}

// Same paging as `ispTracePage`, applied to the video module's notifications; no merging is done.
VideoPage videoTracePage(SimCamera& p_objCamera, size_t p_nCursor, size_t p_nMax) {
    VideoPage stPage;
    stPage.next = p_nCursor;
    for (const RecordingVideoModule::Notification& stNote :
         p_objCamera.video().notificationsSince(stPage.next, p_nMax, stPage.more))
        stPage.notifications.push_back(notificationOf(stNote));
    return stPage;
}

VideoReport videoTraceSince(SimCamera& p_objCamera, size_t& p_nCursor) {
    VideoPage stPage = videoTracePage(p_objCamera, p_nCursor, kTracePage);
    p_nCursor = stPage.next;
    return {std::move(stPage.notifications)};
}

// Pages until the module reports no more. `bMore` starts true so that the first page is always
// read.
VideoReport videoTrace(SimCamera& p_objCamera, size_t p_nFrom) {
    VideoReport stReport;
    size_t nCursor = p_nFrom;
    bool bMore = true;
    while (bMore) {
        for (const RecordingVideoModule::Notification& stNote :
             p_objCamera.video().notificationsSince(nCursor, kTracePage, bMore))
            stReport.notifications.push_back(notificationOf(stNote));
    }
    return stReport;
}

void clearVideoTrace(SimCamera& p_objCamera) {
    p_objCamera.video().clearNotifications();
}

// Returns the text itself when no file is named; otherwise writes it and reports the file name in
// place of the text. `bytes` is set either way.
StyleReport style(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strFile) {
    StyleReport stReport;
    stReport.channel = p_nChannel;
    // The style as the web UI gets it: merged, then adapted to what the ISP reports.
    std::string strStyle = p_objCamera.running(p_nChannel).getUIStyleFile();
    stReport.bytes = strStyle.size();
    if (p_strFile.empty()) {
        stReport.text = strStyle;
        return stReport;
    }
    std::ofstream objOut(p_strFile, std::ios::binary);
    // A file that failed to open also fails the insertion, so this one test covers both opening
    // and writing.
    if (!(objOut << strStyle)) throw RequestError("cannot write '" + p_strFile + "'");
    stReport.file = p_strFile;
    return stReport;
}

}  // namespace simops
