// SPDX-License-Identifier: Apache-2.0
// Commands for the host's text protocol, the full export and the ranges.
#include "cli/Commands.h"
#include "ops/KeyNames.h"
#include "ops/Operations.h"
#include "session/Words.h"

namespace {

// Reads the optional cache word at p_nIndex. A missing word means cache (true) and "nocache" means
// false. Any other word is rejected, so "setp (34,50) cache" fails and is not silently taken as
// caching.
bool cacheArg(const SimArgs& p_vecArgs, size_t p_nIndex) {
    if (p_vecArgs.size() <= p_nIndex) return true;
    if (p_vecArgs[p_nIndex] != "nocache")
        throw RequestError("expected 'nocache', got '" + p_vecArgs[p_nIndex] + "'");
    return false;
}

// Renders the items as decimal numbers separated by single spaces, for example {0, 1, 2} becomes
// "0 1 2".
std::string itemsText(const std::vector<int>& p_vecItems) {
    std::vector<std::string> vecWords;
    for (int nItem : p_vecItems)
        vecWords.push_back(std::to_string(nItem));
    return simfmt::joined(vecWords, " ");
}

// Type 0 is a list of allowed items and type 1 is a min/max range. Any other type prints only its
// number beside the default. For example, type 1 with default 50, min 0 and max 100 gives "default
// 50, range 0 to 100".
std::string ispText(const IspRange& p_stIsp) {
    if (p_stIsp.type == 0)
        return "default " + std::to_string(p_stIsp.defaultValue) + ", items [" +
               itemsText(p_stIsp.items) + "]";
    if (p_stIsp.type == 1)
        return "default " + std::to_string(p_stIsp.defaultValue) + ", range " +
               std::to_string(p_stIsp.min) + " to " + std::to_string(p_stIsp.max);
    return "default " + std::to_string(p_stIsp.defaultValue) + ", type " +
           std::to_string(p_stIsp.type);
}

// A style of kind "range" prints min to max. Every other kind, including an unknown one, prints
// the values of its menu entries.
std::string styleText(const Limits& p_stStyle) {
    if (p_stStyle.kind == "range")
        return "the style permits " + std::to_string(p_stStyle.min) + " to " +
               std::to_string(p_stStyle.max);
    std::vector<std::string> vecEntries;
    for (const MenuEntry& stEntry : p_stStyle.entries)
        vecEntries.push_back(std::to_string(stEntry.value));
    return "the style offers [" + simfmt::joined(vecEntries, " ") + "]";
}

// One command's range: what the host's query answers, else what the ISP lists, and the style's.
std::string rangeText(const RangeReport& r) {
    // A report with no name is labelled by its command number, for example "command 2337".
    std::string strName = r.name.empty() ? "command " + std::to_string(r.command) : r.name;
    std::string strText;
    // The branches run in order of precedence. The host's own range answer wins over anything the
    // ISP lists. A key with command 0 is reported before the ISP listing is looked at.
    if (r.hostAnswered) {
        strText = strName + ": default " + std::to_string(r.hostDefault) + ", permitted [" +
                  r.hostRange + "]\n";
    } else if (r.key && r.command == 0) {
        strText = strName + ": no ISP command (the library keeps it in the schemes only)\n";
    } else if (r.isp.listed) {
        strText = strName + ": " + ispText(r.isp) + " (the ISP lists command " +
                  std::to_string(r.command) + "; the host's range query answers only for the " +
                  "shutter limits, the iris position and the near focus limit)\n";
    } else {
        strText = strName + ": no range from the ISP (it does not list command " +
                  std::to_string(r.command) + ")\n";
    }
    // The style line is appended after whichever range line was chosen, and is omitted only when
    // the style has no kind.
    if (!r.style.kind.empty()) strText += strName + ": " + styleText(r.style) + "\n";
    return strText;
}

// p_vecArgs[0] is read unchecked; the "setp" entry's minimum of one argument guarantees it exists.
// The channel is the camera's selected one.
Reply cmdSetText(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    PairTextReport stReport = simops::setPairText(p_objCamera, p_objCamera.channel(), p_vecArgs[0],
                                                  cacheArg(p_vecArgs, 1));
    // The failing key, when there is one, is appended in parentheses both to the normal text and
    // to the failure text.
    std::string strWhy = stReport.failedKey.empty() ? "" : " (" + stReport.failedKey + ")";
    Reply stReply =
        replyOf(stReport, "pair text applied" + std::string(stReport.cache ? "" : " (not cached)") +
                              ": status " + std::to_string(stReport.status) + strWhy + "\n");
    // The bare form of this reply is empty, so quiet output prints nothing for a pair text.
    stReply.optBare = "";
    stReply.vecWarnings = stReport.warnings;
    // Only a non-zero status sets a failure text. The reply text is built either way, so the
    // status is shown even on success.
    if (stReport.status != 0)
        stReply.strFailure = "pair text: status " + std::to_string(stReport.status) + strWhy;
    return stReply;
}

Reply cmdGetText(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    ListTextReport stReport = simops::getListText(p_objCamera, p_objCamera.channel(), p_vecArgs[0]);
    // A list text the library could not read is reported as a request error instead of an empty
    // answer.
    if (!stReport.ok)
        throw RequestError("'" + p_vecArgs[0] + "' is not a list text such as (34,2337)");
    Reply stReply = replyOf(stReport, stReport.answer + "\n");
    stReply.vecWarnings = stReport.warnings;
    return stReply;
}

Reply cmdExport(SimCamera& p_objCamera, const SimArgs&) {
    ExportReport stReport = simops::exportScheme(p_objCamera, p_objCamera.channel());
    return replyOf(stReport, stReport.text + "\n");
}

// With no word, every command the ISP lists is reported; with a word, only that key's range is
// reported. parseKey turns the word into the key first.
Reply cmdRange(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    int nChannel = p_objCamera.channel();
    if (p_vecArgs.empty()) {
        RangeListing stListing = simops::ranges(p_objCamera, nChannel);
        std::string strText;
        for (const RangeReport& stRange : stListing.ranges)
            strText += rangeText(stRange);
        // An empty concatenation means the listing held no ranges at all.
        return replyOf(stListing, strText.empty() ? "the ISP lists no command\n" : strText);
    }
    RangeReport stRange = simops::range(p_objCamera, nChannel, simkeys::parseKey(p_vecArgs[0]));
    Reply stReply = replyOf(stRange, rangeText(stRange));
    // The bare output is the host's range string alone, and is empty when the host did not answer.
    // Scripts therefore get a value only for the commands the host's range query covers.
    stReply.optBare = stRange.hostAnswered ? stRange.hostRange + "\n" : "";
    return stReply;
}

}  // namespace

// Each entry holds a name, a usage line, the fewest and most argument words (setp: 1 and 2,
// matching "<pairtext> [nocache]"), a summary, longer help, the handler and Needs::kChannel. The
// handlers above rely on the lower bound when they index p_vecArgs[0].
std::vector<SimCommand> textCommands() {
    return {
        {"setp", "setp <pairtext> [nocache]", 1, 2, "apply a pair text such as (34,50)(2337,128)",
         "The host's text protocol. Groups that are not (key,value) with two numbers are "
         "warnings (errors with --strict): the library reads them with the previous value.\n"
         "  setp (34,61)(2337,99)",
         cmdSetText, Needs::kChannel},
        {"getp", "getp <listtext>", 1, 1, "read keys by a list text such as (34,2337)",
         "  getp (34,2337)", cmdGetText, Needs::kChannel},
        {"export", "export", 0, 0, "the whole current scheme as a pair text", "", cmdExport,
         Needs::kChannel},
        {"range", "range [key]", 0, 1,
         "a key's default and permitted values; without a key, every command the ISP lists",
         "The host's range query answers only for the shutter limits, the iris position and the "
         "near focus limit; for other commands the ISP's own answer is shown and marked so.\n"
         "  range max_shutter\n  range brightness\n  range",
         cmdRange, Needs::kChannel},
    };
}
