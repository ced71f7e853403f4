// What the stand-ins received: the ISP calls, the video module's notifications, the UI style.
#include <algorithm>
#include <fstream>
#include <set>

#include "IaSim.h"
#include "SimFormat.h"
#include "SimKeys.h"
#include "SimOps.h"

namespace simops {

namespace {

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

bool sameCall(const TraceLine& p_stA, const TraceLine& p_stB) {
    return p_stA.channel == p_stB.channel && p_stA.cmd == p_stB.cmd &&
           p_stA.option == p_stB.option && p_stA.value == p_stB.value &&
           p_stA.words == p_stB.words && p_stA.status == p_stB.status && p_stA.kept == p_stB.kept;
}

}  // namespace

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

// A run of identical calls is one line with its count: the scheduler reads the day/night state
// on every pass, and repeats would flood the trace.
TraceReport ispTraceSince(size_t& p_nCursor) {
    TraceReport stReport;
    for (const iasim::Call& stCall : iasim::callsSince(p_nCursor)) {
        TraceLine stLine = traceLine(stCall);
        if (!stReport.calls.empty() && sameCall(stReport.calls.back(), stLine)) {
            ++stReport.calls.back().repeat;
        } else {
            stReport.calls.push_back(stLine);
        }
    }
    return stReport;
}

TraceReport ispTrace() {
    size_t nCursor = 0;
    return ispTraceSince(nCursor);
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
        size_t nAt = static_cast<size_t>(it - vecOptions.begin());
        if (it == vecOptions.end()) {
            vecOptions.push_back(stCall.option);
            vecCommands.emplace_back();
            stSummary.options.push_back({optionName(stCall.option), 0, {}});
        }
        ++stSummary.options[nAt].calls;
        std::vector<int>& vecSeen = vecCommands[nAt];
        if (std::find(vecSeen.begin(), vecSeen.end(), stCall.cmd) != vecSeen.end()) continue;
        vecSeen.push_back(stCall.cmd);
        std::string strName = simkeys::commandName(stCall.cmd);
        stSummary.options[nAt].commands.push_back(strName.empty() ? std::to_string(stCall.cmd)
                                                                  : strName);
    }
    stSummary.channels.assign(setChannels.begin(), setChannels.end());
    return stSummary;
}

void clearIspTrace() {
    iasim::clearCalls();
}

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

VideoReport videoTraceSince(SimCamera& p_objCamera, size_t& p_nCursor) {
    std::vector<RecordingVideoModule::Notification> vecNotes = p_objCamera.video().notifications();
    if (p_nCursor > vecNotes.size()) p_nCursor = 0;  // cleared since
    VideoReport stReport;
    for (size_t i = p_nCursor; i < vecNotes.size(); ++i) {
        const RecordingVideoModule::Notification& stNote = vecNotes[i];
        stReport.notifications.push_back(
            {stNote.channel, stNote.key, simkeys::keyIdName(stNote.key), stNote.value});
    }
    p_nCursor = vecNotes.size();
    return stReport;
}

VideoReport videoTrace(SimCamera& p_objCamera) {
    size_t nCursor = 0;
    return videoTraceSince(p_objCamera, nCursor);
}

void clearVideoTrace(SimCamera& p_objCamera) {
    p_objCamera.video().clearNotifications();
}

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
    if (!(objOut << strStyle)) throw CommandError("cannot write '" + p_strFile + "'");
    stReport.file = p_strFile;
    return stReport;
}

}  // namespace simops
