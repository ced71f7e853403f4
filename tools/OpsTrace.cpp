// What the stand-ins received: the ISP calls, the video module's notifications, the UI style.
#include <algorithm>
#include <fstream>
#include <set>
#include <utility>

#include "IaSim.h"
#include "SimFormat.h"
#include "SimKeys.h"
#include "SimOps.h"

namespace simops {

namespace {

// The key is looked up from the command, with 0 when none matches. Words are kept only for calls
// with more than one, so single-word calls show their value.
TraceLine traceLine(const iasim::Call& p_stCall) {
    TraceLine stLine;
    stLine.channel = p_stCall.channel;
    stLine.cmd = p_stCall.cmd;
    stLine.name = simkeys::commandName(p_stCall.cmd);
    const SensorKeyInfo* pKey = simkeys::keyOfCommand(p_stCall.cmd);
    stLine.key = pKey ? pKey->nKey : 0;
    stLine.option = optionName(p_stCall.option);
    stLine.value = p_stCall.value;
    if (p_stCall.words.size() > 1) stLine.words = p_stCall.words;
    stLine.status = p_stCall.status;
    stLine.kept = p_stCall.kept;
    return stLine;
}

// Every recorded field except repeat is compared; name and key follow from cmd.
bool sameCall(const TraceLine& p_stA, const TraceLine& p_stB) {
    return p_stA.channel == p_stB.channel && p_stA.cmd == p_stB.cmd &&
           p_stA.option == p_stB.option && p_stA.value == p_stB.value &&
           p_stA.words == p_stB.words && p_stA.status == p_stB.status && p_stA.kept == p_stB.kept;
}

Notification notificationOf(const RecordingVideoModule::Notification& p_stNote) {
    return {p_stNote.channel, p_stNote.key, simkeys::keyIdName(p_stNote.key), p_stNote.value};
}

// A run of identical calls is one line with its count: the scheduler reads the day/night state
// on every pass, and repeats would flood the trace.
void appendLines(const std::vector<iasim::Call>& p_vecCalls, std::vector<TraceLine>& p_vecLines) {
    // Only neighbours merge: get, get, set, get gives get (x2), set, get.
    for (const iasim::Call& stCall : p_vecCalls) {
        TraceLine stLine = traceLine(stCall);
        if (!p_vecLines.empty() && sameCall(p_vecLines.back(), stLine)) {
            ++p_vecLines.back().repeat;
        } else {
            p_vecLines.push_back(stLine);
        }
    }
}

}  // namespace

// IA_CMD_OPT_GET_PARAM_RNAGE is the constant's own spelling.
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

// callsSince advances next and sets more. Merging happens within one page only, so a run crossing
// a page boundary gives two lines.
TracePage ispTracePage(size_t p_nCursor, size_t p_nMax) {
    TracePage stPage;
    stPage.next = p_nCursor;
    appendLines(iasim::callsSince(stPage.next, p_nMax, stPage.more), stPage.calls);
    return stPage;
}

// Hands the advanced cursor back so the next call continues from there.
TraceReport ispTraceSince(size_t& p_nCursor) {
    TracePage stPage = ispTracePage(p_nCursor, kTracePage);
    p_nCursor = stPage.next;
    return {std::move(stPage.calls)};
}

TraceReport ispTrace() {
    // A cursor of 0 reads the whole log.
    size_t nCursor = 0;
    TraceReport stReport;
    appendLines(iasim::callsSince(nCursor), stReport.calls);
    return stReport;
}

TraceSummary ispSummary() {
    TraceSummary stSummary;
    std::set<int> setChannels;
    std::vector<int> vecOptions;
    std::vector<std::vector<int>> vecCommands;
    for (const iasim::Call& stCall : iasim::calls()) {
        ++stSummary.calls;
        setChannels.insert(stCall.channel);
        auto it = std::find(vecOptions.begin(), vecOptions.end(), stCall.option);
        // nAt is taken before any push_back, so a new option's index equals the old size.
        // vecOptions, vecCommands and stSummary.options stay parallel by that index.
        size_t nAt = static_cast<size_t>(it - vecOptions.begin());
        if (it == vecOptions.end()) {
            vecOptions.push_back(stCall.option);
            vecCommands.emplace_back();
            stSummary.options.push_back({optionName(stCall.option), 0, {}});
        }
        ++stSummary.options[nAt].calls;
        std::vector<int>& vecSeen = vecCommands[nAt];
        // Each command is named once per option, in order of first appearance.
        if (std::find(vecSeen.begin(), vecSeen.end(), stCall.cmd) != vecSeen.end()) continue;
        vecSeen.push_back(stCall.cmd);
        std::string strName = simkeys::commandName(stCall.cmd);
        // A command without a name is listed by its number.
        stSummary.options[nAt].commands.push_back(strName.empty() ? std::to_string(stCall.cmd)
                                                                  : strName);
    }
    // The set yields each channel once, in ascending order.
    stSummary.channels.assign(setChannels.begin(), setChannels.end());
    return stSummary;
}

void clearIspTrace() {
    iasim::clearCalls();
}

// Remembers the log position at construction, so found reports only calls made afterwards with a
// non-zero status.
IspRefusals::IspRefusals() : m_nFirst(iasim::callsLogged()) {}

std::vector<std::string> IspRefusals::found() const {
    size_t nCursor = m_nFirst;
    std::vector<std::string> vecFound;
    for (const iasim::Call& stCall : iasim::callsSince(nCursor)) {
        if (stCall.status == 0) continue;
        vecFound.push_back(
            "the ISP answered " + std::to_string(stCall.status) + " to cmd " +
            simkeys::commandLabel(stCall.cmd) + " " + optionName(stCall.option) +
            (stCall.option == IA_CMD_OPT_SET ? " " + std::to_string(stCall.value) : std::string()));
    }
    return vecFound;
}

// Pages notifications like ispTracePage does, but without merging repeats.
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

VideoReport videoTrace(SimCamera& p_objCamera) {
    VideoReport stReport;
    for (const RecordingVideoModule::Notification& stNote : p_objCamera.video().notifications())
        stReport.notifications.push_back(notificationOf(stNote));
    return stReport;
}

void clearVideoTrace(SimCamera& p_objCamera) {
    p_objCamera.video().clearNotifications();
}

StyleReport style(SimCamera& p_objCamera, int p_nChannel, const std::string& p_strFile) {
    StyleReport stReport;
    stReport.channel = p_nChannel;
    // The style as the web UI gets it: merged, then adapted to what the ISP reports.
    std::string strStyle = p_objCamera.running(p_nChannel).getUIStyleFile();
    // The byte count is set whether the style is returned as text or written to a file.
    stReport.bytes = strStyle.size();
    if (p_strFile.empty()) {
        stReport.text = strStyle;
        return stReport;
    }
    std::ofstream objOut(p_strFile, std::ios::binary);
    // A file that cannot be opened or written throws a CommandError.
    if (!(objOut << strStyle)) throw CommandError("cannot write '" + p_strFile + "'");
    stReport.file = p_strFile;
    return stReport;
}

}  // namespace simops
