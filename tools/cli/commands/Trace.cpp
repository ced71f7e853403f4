// SPDX-License-Identifier: Apache-2.0
// Commands showing what the stand-ins received: ISP calls, video notifications, the UI style.
#include <climits>
#include <cstring>
#include <optional>

#include "cli/Commands.h"
#include "ops/KeyNames.h"
#include "ops/Operations.h"
#include "session/Camera.h"
#include "session/Words.h"

namespace {

// A summary names at most four commands per option. Following is capped at one day, 24 * 3600 =
// 86400 seconds.
constexpr size_t kNamesInSummary = 4;
constexpr long long kMaxFollow = 24 * 3600;

// Adds an "s" for every count except 1, for example "1 ISP call", "0 ISP calls" and "3 calls".
std::string counted(size_t p_nCount, const char* p_szThing) {
    return std::to_string(p_nCount) + " " + p_szThing + (p_nCount == 1 ? "" : "s");
}

// "ch0 cmd 168 (KEY_WHITE_SWITCH, key 170) set 1": each call by its command, named by the key
// the table sends with that command.
std::string callText(const TraceLine& r) {
    std::string strText =
        "ch" + std::to_string(r.channel) + " cmd " + simkeys::commandLabel(r.cmd) + " " + r.option;
    // A call that carried words prints them in brackets in place of a single value.
    if (!r.words.empty()) {
        std::vector<std::string> vecWords;
        for (u32 nWord : r.words)
            vecWords.push_back(std::to_string(nWord));
        strText += " [" + simfmt::joined(vecWords, " ") + "]";
    } else if (r.option != "range") {
        // A range query's answer is a record the trace does not keep.
        strText += " " + std::to_string(r.value);
    }
    // A non-zero status is always shown, whatever the option.
    if (r.status != 0) strText += " -> status " + std::to_string(r.status);
    // "kept" appears only for a successful scalar set whose stored value differs from the one
    // sent. For example, sending 300 where 255 was kept prints "set 300 (kept 255)".
    if (r.status == 0 && r.option == "set" && r.words.empty() && r.kept != r.value)
        strText += " (kept " + std::to_string(r.kept) + ")";
    // A line standing for a run of identical calls gets its count, for example " (x3)". A single
    // call gets no suffix.
    return strText + (r.repeat > 1 ? " (x" + std::to_string(r.repeat) + ")" : "") + "\n";
}

std::string summaryText(const TraceSummary& p_stSummary) {
    std::vector<std::string> vecChannels;
    // The channel list is joined with ", ". With no channels the " on channel " part is left out,
    // not printed empty.
    for (int nChannel : p_stSummary.channels)
        vecChannels.push_back(std::to_string(nChannel));
    std::string strText = counted(p_stSummary.calls, "ISP call") +
                          (vecChannels.empty() ? "" : " on channel ") +
                          simfmt::joined(vecChannels, ", ") + "\n";
    // Each option lists its first four command names and then a count of the rest. For example,
    // six commands give four names followed by " and 2 more".
    for (const OptionUse& stUse : p_stSummary.options) {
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

// strAction is empty for a plain listing. optSince is set only when --since was given, so 0 can be
// told apart from absent.
struct IspArgs {
    std::string strAction;  // "", clear, summary or mark
    std::optional<size_t> optSince;
};

// "--since N" or "--since=N" among the words; the number, removed from them.
std::optional<size_t> sinceArg(SimArgs& p_vecArgs) {
    // Only the first --since is taken. Any later --since words remain in the list and make ispArgs
    // reject the request for having too many words.
    for (size_t i = 0; i < p_vecArgs.size(); ++i) {
        std::string strValue;
        if (p_vecArgs[i].rfind("--since=", 0) == 0) {
            strValue = p_vecArgs[i].substr(strlen("--since="));
            // The word is erased before the loop returns, so the index is not reused after the
            // erase.
            p_vecArgs.erase(p_vecArgs.begin() + static_cast<long>(i));
        } else if (p_vecArgs[i] == "--since" && i + 1 < p_vecArgs.size()) {
            strValue = p_vecArgs[i + 1];
            p_vecArgs.erase(p_vecArgs.begin() + static_cast<long>(i),
                            p_vecArgs.begin() + static_cast<long>(i) + 2);
        } else {
            continue;
        }
        // The value is bounded only below, by 0; the upper bound is LLONG_MAX.
        return static_cast<size_t>(simfmt::parseNumber(strValue, 0, LLONG_MAX));
    }
    return std::nullopt;
}

IspArgs ispArgs(const SimArgs& p_vecArgs) {
    // The arguments are const, so --since is stripped from a copy.
    SimArgs vecArgs = p_vecArgs;
    IspArgs stArgs;
    stArgs.optSince = sinceArg(vecArgs);
    // Once --since is removed, at most one action word may remain, so "isp clear summary" is a
    // usage error.
    if (vecArgs.size() > 1) throw RequestError("usage: isp [clear|summary|mark] [--since N]");
    if (vecArgs.empty()) return stArgs;
    stArgs.strAction = vecArgs[0];
    if (stArgs.strAction != "clear" && stArgs.strAction != "summary" && stArgs.strAction != "mark")
        throw RequestError("unknown isp option '" + stArgs.strAction +
                           "' (clear, summary, mark, --since N)");
    return stArgs;
}

// "-f [--for SECONDS]": the seconds to follow (0: until a signal).
double followArgs(const SimArgs& p_vecArgs) {
    bool bFollow = false;
    double dSeconds = 0;
    // Every word must be a follow switch or a --for value. Any other word, or a "--for" with
    // nothing after it, is a usage error. A later --for replaces an earlier one.
    for (size_t i = 0; i < p_vecArgs.size(); ++i) {
        const std::string& strWord = p_vecArgs[i];
        if (strWord == "-f" || strWord == "--follow") {
            bFollow = true;
        } else if (strWord == "--for" && i + 1 < p_vecArgs.size()) {
            dSeconds = static_cast<double>(simfmt::parseNumber(p_vecArgs[++i], 1, kMaxFollow));
        } else if (strWord.rfind("--for=", 0) == 0) {
            dSeconds = static_cast<double>(
                simfmt::parseNumber(strWord.substr(std::strlen("--for=")), 1, kMaxFollow));
        } else {
            throw RequestError("usage: trace -f [--for SECONDS]");
        }
    }
    // "trace --for 5" alone is rejected, because -f or --follow is required.
    if (!bFollow) throw RequestError("usage: trace -f [--for SECONDS] (isp lists the calls held)");
    return dSeconds;
}

Reply cmdIsp(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    IspArgs stArgs = ispArgs(p_vecArgs);
    // --since overrides the camera's mark as the starting call for both the listing and the
    // summary.
    size_t nFrom = stArgs.optSince ? *stArgs.optSince : p_objCamera.ispMark();
    if (stArgs.strAction.empty()) {
        TraceListing stListing = simops::ispTrace(nFrom);
        std::string strText;
        for (const TraceLine& stLine : stListing.calls)
            strText += callText(stLine);
        return replyOf(stListing, strText.empty() ? "no ISP calls\n" : strText);
    }
    if (stArgs.strAction == "summary") {
        TraceSummary stSummary = simops::ispSummary(nFrom);
        return replyOf(stSummary, summaryText(stSummary));
    }
    // clear and mark set the mark themselves, so a --since would have no meaning for them.
    if (stArgs.optSince) throw RequestError("isp " + stArgs.strAction + " takes no --since");
    if (stArgs.strAction == "clear") simops::clearIspTrace();
    // Both clear and mark move the mark to the current count of logged calls. After clear this is
    // the count the trace reports once it has forgotten its calls.
    p_objCamera.setIspMark(simops::ispCallsLogged());
    TraceListing stMark;
    // from and next are both the mark, so the reply describes an empty span that starts at the new
    // mark.
    stMark.from = stMark.next = p_objCamera.ispMark();
    return actionOf(stMark, stArgs.strAction == "clear"
                                ? std::string()
                                : "mark at call " + std::to_string(stMark.next) + "\n");
}

Reply cmdTrace(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // Arguments are checked before following starts, so a bad word fails without waiting.
    double dSeconds = followArgs(p_vecArgs);
    FollowReport stReport = simops::followIsp(
        dSeconds, [&](const TraceLine& p_stLine) { p_objCamera.live(callText(p_stLine)); });
    // The mark moves past the followed calls, so a later plain "isp" does not list them again.
    p_objCamera.setIspMark(stReport.next);
    Reply stReply = replyOf(stReport, "");
    // The lines were shown as they came; the answer adds nothing to them.
    stReply.bSignalEnded = stReport.interrupted;
    return stReply;
}

Reply cmdVideo(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // "clear" empties the video trace and resets the mark to the notifications logged afterwards.
    // Any other word is rejected.
    if (!p_vecArgs.empty()) {
        if (p_vecArgs[0] != "clear")
            throw RequestError("unknown video option '" + p_vecArgs[0] + "' (clear)");
        simops::clearVideoTrace(p_objCamera);
        p_objCamera.setVideoMark(p_objCamera.video().notificationsLogged());
        return actionOf(VideoReport(), "");
    }
    VideoReport stReport = simops::videoTrace(p_objCamera, p_objCamera.videoMark());
    std::string strText;
    for (const Notification& r : stReport.notifications) {
        // A key's name is appended in parentheses only when the notification carries one.
        std::string strKey = std::to_string(r.key) + (r.name.empty() ? "" : " (" + r.name + ")");
        strText += "channel " + std::to_string(r.channel) + " key " + strKey + " value " +
                   std::to_string(r.value) + "\n";
    }
    return replyOf(stReport, strText.empty() ? "no video notifications\n" : strText);
}

Reply cmdStyle(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // Passes an empty name when no file is given; style then returns text to print rather than
    // writing a file.
    StyleReport stReport =
        simops::style(p_objCamera, p_objCamera.channel(), p_vecArgs.empty() ? "" : p_vecArgs[0]);
    // An empty file name in the report means the style was returned as text.
    if (stReport.file.empty()) return replyOf(stReport, stReport.text + "\n");
    return actionOf(stReport, "style of channel " + std::to_string(stReport.channel) +
                                  " written to " + stReport.file + " (" +
                                  std::to_string(stReport.bytes) + " bytes)\n");
}

}  // namespace

// isp allows up to three words: one action plus the two words of "--since N". trace allows up to
// three: "-f --for N".
std::vector<SimCommand> traceCommands() {
    return {
        {"isp", "isp [clear|summary|mark] [--since N]", 0, 3,
         "print the ISP calls since the mark (the start of your own commands)",
         "Each call is named by its command: cmd 168 (KEY_WHITE_SWITCH, key 170) is the "
         "command the table sends KEY_WHITE_SWITCH with. A status other than 0 is shown. The "
         "listing starts at the mark: a channel started on its own puts it after its start, "
         "isp mark after every call so far (and says its number), isp clear forgets the calls "
         "held. --since N lists from the N-th call logged instead.\n"
         "  isp mark; set brightness=70; isp\n  isp --since 0",
         cmdIsp},
        {"trace", "trace -f [--for SECONDS]", 1, 3,
         "follow the ISP calls as they come, until Ctrl-C or for SECONDS",
         "The scheduler's calls (its day/night reads, its scheme switches) show as they happen. "
         "A run of identical calls shows at its first call, and again with its count when it "
         "ends. At the prompt Ctrl-C ends the following only; in a script without --for a "
         "signal ends the session.\n  set KEY_SCHEME_MODE=2; daynight night; trace -f --for 2",
         cmdTrace, Needs::kChannel},
        {"video", "video [clear]", 0, 1, "print the video module's notifications since the mark",
         "", cmdVideo},
        {"style", "style [file]", 0, 1, "print the UI style, or write it to a file", "", cmdStyle,
         Needs::kChannel},
    };
}
