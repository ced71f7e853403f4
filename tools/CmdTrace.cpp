// Commands showing what the stand-ins received: ISP calls, video notifications, the UI style.
#include "SimCamera.h"
#include "SimCommands.h"
#include "SimFormat.h"
#include "SimKeys.h"
#include "SimOps.h"

namespace {

// A summary names at most this many commands per option and counts the rest.
constexpr size_t kNamesInSummary = 4;

std::string counted(size_t p_nCount, const char* p_szThing) {
    // counted(1, "call") gives "1 call", while counted(0, "call") and counted(3, "call") give "0
    // calls" and "3 calls".
    return std::to_string(p_nCount) + " " + p_szThing + (p_nCount == 1 ? "" : "s");
}

// "ch0 cmd 168 (KEY_WHITE_SWITCH, key 170) set 1": each call by its command, named by the key
// the table sends with that command.
std::string callText(const TraceLine& r) {
    std::string strText =
        "ch" + std::to_string(r.channel) + " cmd " + simkeys::commandLabel(r.cmd) + " " + r.option;
    // A call with several words prints them in brackets instead of its single value.
    if (!r.words.empty()) {
        std::vector<std::string> vecWords;
        for (u32 nWord : r.words)
            vecWords.push_back(std::to_string(nWord));
        strText += " [" + simfmt::joined(vecWords, " ") + "]";
    } else if (r.option != "range") {
        // A range query's answer is a record the trace does not keep.
        strText += " " + std::to_string(r.value);
    }
    if (r.status != 0) strText += " -> status " + std::to_string(r.status);
    // "kept" appears only for a successful single-value set whose stored value differs from the
    // one sent.
    if (r.status == 0 && r.option == "set" && r.words.empty() && r.kept != r.value)
        strText += " (kept " + std::to_string(r.kept) + ")";
    // The repeat count comes from merging identical consecutive calls.
    return strText + (r.repeat > 1 ? " (x" + std::to_string(r.repeat) + ")" : "") + "\n";
}

std::string summaryText(const TraceSummary& p_stSummary) {
    std::vector<std::string> vecChannels;
    for (int nChannel : p_stSummary.channels)
        vecChannels.push_back(std::to_string(nChannel));
    // " on channel " is added only when some channel was seen.
    std::string strText = counted(p_stSummary.calls, "ISP call") +
                          (vecChannels.empty() ? "" : " on channel ") +
                          simfmt::joined(vecChannels, ", ") + "\n";
    for (const OptionUse& stUse : p_stSummary.options) {
        // Takes the first min(size, 4) names. With 6 commands this gives 4 names plus " and 2
        // more".
        std::vector<std::string> vecNames(
            stUse.commands.begin(),
            stUse.commands.begin() +
                static_cast<long>(std::min(stUse.commands.size(), kNamesInSummary)));
        std::string strNames = simfmt::joined(vecNames, ", ");
        if (stUse.commands.size() > kNamesInSummary)
            strNames += " and " + std::to_string(stUse.commands.size() - kNamesInSummary) + " more";
        strText += stUse.option + ": " + counted(stUse.calls, "call") + " on " +
                   counted(stUse.commands.size(), "command") + " (" + strNames + ")\n";
    }
    return strText;
}

}  // namespace

Reply cmdIsp(SimCamera&, const SimArgs& p_vecArgs) {
    // With no argument the trace is listed; otherwise "clear" empties it and "summary" condenses
    // it.
    if (p_vecArgs.empty()) {
        TraceReport stTrace = simops::ispTrace();
        std::string strText;
        for (const TraceLine& stLine : stTrace.calls)
            strText += callText(stLine);
        return replyOf(stTrace, strText.empty() ? "no ISP calls\n" : strText);
    }
    if (p_vecArgs[0] == "clear") {
        simops::clearIspTrace();
        return replyOf(TraceReport(), "");
    }
    if (p_vecArgs[0] == "summary") {
        TraceSummary stSummary = simops::ispSummary();
        return replyOf(stSummary, summaryText(stSummary));
    }
    throw CommandError("unknown isp option '" + p_vecArgs[0] + "' (clear, summary)");
}

Reply cmdVideo(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // The only option accepted is "clear", which empties the notifications and prints nothing.
    if (!p_vecArgs.empty()) {
        if (p_vecArgs[0] != "clear")
            throw CommandError("unknown video option '" + p_vecArgs[0] + "' (clear)");
        simops::clearVideoTrace(p_objCamera);
        return replyOf(VideoReport(), "");
    }
    VideoReport stReport = simops::videoTrace(p_objCamera);
    std::string strText;
    for (const Notification& r : stReport.notifications) {
        std::string strKey = std::to_string(r.key) + (r.name.empty() ? "" : " (" + r.name + ")");
        strText += "channel " + std::to_string(r.channel) + " key " + strKey + " value " +
                   std::to_string(r.value) + "\n";
    }
    return replyOf(stReport, strText.empty() ? "no video notifications\n" : strText);
}

Reply cmdStyle(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    StyleReport stReport =
        simops::style(p_objCamera, p_objCamera.channel(), p_vecArgs.empty() ? "" : p_vecArgs[0]);
    // With no file the style text itself is the reply; otherwise only the file name and byte count
    // are.
    if (stReport.file.empty()) return replyOf(stReport, stReport.text + "\n");
    return replyOf(stReport, "style of channel " + std::to_string(stReport.channel) +
                                 " written to " + stReport.file + " (" +
                                 std::to_string(stReport.bytes) + " bytes)\n");
}
