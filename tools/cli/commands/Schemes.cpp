// SPDX-License-Identifier: Apache-2.0
// Commands for schemes and the scheduler's choice among them.
#include <algorithm>
#include <utility>

#include "cli/Commands.h"
#include "ops/Operations.h"
#include "session/Camera.h"
#include "session/Words.h"

namespace {

// Shorter names are padded to this width. Longer names are kept whole and push their value to the
// right.
constexpr size_t kNameWidth = 40;  // the key names column of a table

// For example 1 and 2 give "scheme 1 -> 2". Equal values give just "scheme 2".
std::string schemeChange(int p_nBefore, int p_nAfter) {
    return p_nBefore == p_nAfter
               ? "scheme " + std::to_string(p_nAfter)
               : "scheme " + std::to_string(p_nBefore) + " -> " + std::to_string(p_nAfter);
}

// nullopt means no scheme was named, so callers act on or show the current one. Parsing a number
// or "factory" is left to the camera for its current channel.
std::optional<u32> schemeArg(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    if (p_vecArgs.empty()) return std::nullopt;
    return p_objCamera.parseScheme(p_objCamera.channel(), p_vecArgs[0]);
}

// Why a flush wrote nothing, or "" when it wrote the scheme: the cause, and for a file the
// disk did not take, which file.
std::string flushProblem(const FlushReport& r) {
    // The file is blamed only when there is one, it was not written, and the flush status is 0 or
    // kFlushFileNotWritten. Any other status shows the cause alone.
    if (r.cause.empty()) return "";
    bool bFileFailed =
        r.hasFile && !r.written && (r.status == 0 || r.status == kFlushFileNotWritten);
    return bFileFailed ? r.cause + ": its file " + r.file + " does not hold it" : r.cause;
}

// With no problem, a scheme without a file reports "has no file: nothing saved" rather than
// "saved".
std::string flushText(const FlushReport& r) {
    std::string strScheme = "scheme " + std::to_string(r.scheme);
    std::string strProblem = flushProblem(r);
    if (!strProblem.empty())
        return strScheme + " not saved, " + strProblem + " (status " + std::to_string(r.status) +
               ")\n";
    return strScheme + (r.hasFile ? " saved\n" : " has no file: nothing saved\n");
}

}  // namespace

// Defined outside the unnamed namespace, so code in other files can call it. For example
// ("daynight", 2) gives "selection daynight (KEY_SCHEME_MODE 2 in scheme 0)".
std::string selectionText(const std::string& p_strSelection, int p_nSchemeMode) {
    return "selection " + p_strSelection + " (KEY_SCHEME_MODE " + std::to_string(p_nSchemeMode) +
           " in scheme 0)\n";
}

namespace {

// Bare output, the resulting scheme number, is set only when no scheme was named.
Reply cmdScheme(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    SchemeReport stReport =
        simops::scheme(p_objCamera, p_objCamera.channel(), schemeArg(p_objCamera, p_vecArgs));
    Reply stReply = replyOf(stReport, schemeChange(stReport.before, stReport.after) + "\n");
    stReply.optBare = p_vecArgs.empty() ? std::to_string(stReport.after) + "\n" : "";
    if (!stReport.ok) stReply.strFailure = "the switch to scheme " + p_vecArgs[0] + " failed";
    return stReply;
}

Reply cmdSwitching(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    std::optional<int> optMode;
    if (!p_vecArgs.empty()) {
        const std::string& strWord = p_vecArgs[0];
        // Accepts only the four words on, off, 1 and 0, mapped to mode 1 or 0. Any other word
        // throws before the library is called.
        if (strWord != "on" && strWord != "off" && strWord != "1" && strWord != "0")
            throw RequestError("expected on or off (1 or 0), got '" + strWord + "'");
        optMode = strWord == "on" || strWord == "1" ? 1 : 0;
    }
    ModeReport stReport = simops::mode(p_objCamera, p_objCamera.channel(), optMode);
    std::string strState = stReport.switching ? "on" : "off";
    Reply stReply =
        replyOf(stReport, "switching " + strState +
                              (stReport.switching
                                   ? " (the scheduler switches schemes as the selection says)\n"
                                   : " (the scheduler switches nothing; the host does)\n"));
    stReply.optBare = optMode ? "" : strState + "\n";
    return stReply;
}

Reply cmdSelection(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    std::optional<int> optMode;
    if (!p_vecArgs.empty()) {
        // "day/night" and "daynight" both map to 2. Every name is distinct, so at most one entry
        // matches and the loop needs no break.
        const std::pair<const char*, int> kNames[] = {
            {"manual", 0}, {"time", 1}, {"daynight", 2}, {"day/night", 2},
            {"0", 0},      {"1", 1},    {"2", 2}};
        for (const auto& [szName, nMode] : kNames) {
            if (p_vecArgs[0] == szName) optMode = nMode;
        }
        if (!optMode)
            throw RequestError("unknown selection '" + p_vecArgs[0] + "' (manual, time, daynight)");
    }
    SelectionReport stReport = simops::selection(p_objCamera, p_objCamera.channel(), optMode);
    Reply stReply = replyOf(stReport, selectionText(stReport.selection, stReport.schemeMode));
    stReply.optBare = optMode ? "" : stReport.selection + "\n";
    // A nonzero status from writing KEY_SCHEME_MODE makes the reply a failure. A read leaves the
    // selection unchanged.
    if (stReport.status != 0)
        stReply.strFailure = "KEY_SCHEME_MODE set to " + std::to_string(*optMode) + ": status " +
                             std::to_string(stReport.status);
    return stReply;
}

Reply cmdFlush(SimCamera& p_objCamera, const SimArgs&) {
    FlushReport stReport = simops::flush(p_objCamera, p_objCamera.channel());
    Reply stReply = actionOf(stReport, flushText(stReport));
    // The reply fails whenever there is a cause, whatever the status. This agrees with flushText,
    // which also reports "not saved" in that case.
    if (!stReport.cause.empty())
        stReply.strFailure = "scheme " + std::to_string(stReport.scheme) +
                             " not saved: " + stReport.cause + " (flush answered " +
                             std::to_string(stReport.status) + ")";
    return stReply;
}

Reply cmdReload(SimCamera& p_objCamera, const SimArgs&) {
    ReloadReport stReport = simops::reload(p_objCamera, p_objCamera.channel());
    Reply stReply =
        actionOf(stReport, "scheme " + std::to_string(stReport.scheme) + " reloaded from its file" +
                               (stReport.ok ? "\n" : ", some values failed\n"));
    if (!stReport.ok) stReply.strFailure = "the reload failed";
    return stReply;
}

// Reset comes back as a ReloadReport like reload. The scheme it names is the one current after the
// factory values are back.
Reply cmdReset(SimCamera& p_objCamera, const SimArgs&) {
    ReloadReport stReport = simops::reset(p_objCamera, p_objCamera.channel());
    Reply stReply = actionOf(stReport, "channel " + std::to_string(stReport.channel) +
                                           " back to factory values, scheme " +
                                           std::to_string(stReport.scheme) + "\n");
    if (!stReport.ok) stReply.strFailure = "the reset failed";
    return stReply;
}

// The header counts the values returned. Each row is a name padded to kNameWidth followed by its
// value.
Reply cmdTable(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    SchemeTable stTable =
        simops::table(p_objCamera, p_objCamera.channel(), schemeArg(p_objCamera, p_vecArgs));
    std::string strText = std::string(stTable.factory ? "factory " : "") + "scheme " +
                          std::to_string(stTable.scheme) + " of channel " +
                          std::to_string(stTable.channel) + ": " +
                          std::to_string(stTable.values.size()) + " keys\n";
    for (const KeyValue& stValue : stTable.values) {
        std::string strName = stValue.name;
        strName.resize(std::max<size_t>(strName.size(), kNameWidth), ' ');
        strText += strName + " " + std::to_string(stValue.value) + "\n";
    }
    return replyOf(stTable, strText);
}

}  // namespace

// Registers the scheme commands. Every command that takes a word, except switching, accepts one
// scheme number or name and shows the current state when the word is left out.
std::vector<SimCommand> schemeCommands() {
    return {
        {"scheme", "scheme [n|factory]", 0, 1, "show or switch the current scheme", "  scheme 1",
         cmdScheme, Needs::kChannel},
        {"switching", "switching [on|off]", 0, 1,
         "show or set whether the scheduler may switch schemes (old name: mode)",
         "The library's parameter mode: on (1) lets the scheduler switch schemes as the "
         "selection says, off (0) leaves every switch to the host. mode 1 and mode 0 still work. "
         "help modes tells switching and selection apart.\n  switching off\n  switching on",
         cmdSwitching, Needs::kChannel},
        {"selection", "selection [manual|time|daynight]", 0, 1,
         "show or set how the scheduler chooses a scheme (KEY_SCHEME_MODE of scheme 0)",
         "manual: only the host switches schemes; time: by each scheme's time window (schedule "
         "shows them); daynight: scheme 0 by day, scheme 1 by night. The selection is "
         "KEY_SCHEME_MODE (0, 1, 2) of scheme 0, which the library takes only while scheme 0 is "
         "current; the scheduler follows it only while switching is on.\n"
         "  scheme 0; selection daynight\n  selection",
         cmdSelection, Needs::kChannel},
        {"flush", "flush", 0, 0, "save the current scheme to its file",
         "Checks the scheme's time window first (505, 506, 507), then checks that the file holds "
         "the scheme: a full or read-only disk makes the save fail (exit 3).",
         cmdFlush, Needs::kChannel},
        {"reload", "reload", 0, 0, "go back to the current scheme's file", "", cmdReload,
         Needs::kChannel},
        {"reset", "reset", 0, 0, "back to factory values (files recreated)", "", cmdReset,
         Needs::kChannel},
        {"table", "table [n|factory]", 0, 1, "print a scheme's keys and values", "", cmdTable,
         Needs::kChannel},
    };
}
