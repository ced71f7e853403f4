// Commands for single keys: list, get, set and restore.
#include "SimCommands.h"
#include "SimFormat.h"
#include "SimKeys.h"
#include "SimOps.h"

namespace {

// A negative status is the batch's answer minus the failing key's id, so -2337 names key 2337. The
// negation goes through long long so that INT_MIN does not overflow.
std::string statusText(int p_nStatus) {
    std::string strText = "status " + std::to_string(p_nStatus);
    // The batch answers minus the id of the key it stopped at.
    if (p_nStatus < 0)
        strText += " (" + simkeys::keyName(static_cast<u32>(-static_cast<long long>(p_nStatus))) +
                   " failed)";
    return strText;
}

// Lists one entry per scheme, with "-" for a null scheme and "*" after the current one. For
// example, [50,null,60] with current 1 gives "50,-*,60".
std::string valuesText(const Json& p_objValues, int p_nCurrent) {
    std::string strText;
    for (size_t s = 0; s < p_objValues.size(); ++s) {
        strText += s ? "," : "";
        strText += p_objValues[s].is_null() ? "-" : std::to_string(p_objValues[s].get<int>());
        if (static_cast<int>(s) == p_nCurrent) strText += "*";
    }
    return strText;
}

// Only "range" limits print bounds; every other kind adds nothing.
std::string limitsText(const Limits& p_stLimits) {
    if (p_stLimits.kind == "range")
        return " min=" + std::to_string(p_stLimits.min) + " max=" + std::to_string(p_stLimits.max);
    return "";
}

// One key as v4l2-ctl -L shows a control: name, id and type, then its facts, then the menu.
std::string rowText(const KeyRow& r, int p_nCurrent) {
    std::string strText = r.shortName + " (" + r.name + ") " + std::to_string(r.id) + " (" +
                          r.type + ") : cmd=" + std::to_string(r.command) +
                          " handler=" + r.handler + limitsText(r.limits);
    if (!r.factory.is_null()) strText += " default=" + std::to_string(r.factory.get<int>());
    // The value is shown only when the current scheme index lies inside the schemes array and that
    // entry is not null.
    if (r.schemes.is_array() && p_nCurrent >= 0 &&
        static_cast<size_t>(p_nCurrent) < r.schemes.size() &&
        !r.schemes[static_cast<size_t>(p_nCurrent)].is_null())
        strText +=
            " value=" + std::to_string(r.schemes[static_cast<size_t>(p_nCurrent)].get<int>());
    if (r.schemes.is_array()) strText += " schemes=" + valuesText(r.schemes, p_nCurrent);
    if (!r.traits.empty()) strText += " [" + simfmt::joined(r.traits, ", ") + "]";
    strText += "\n";
    // Each menu entry gets a tab-indented line, and an empty label falls back to the number, as in
    // "\t2: 2".
    for (const MenuEntry& stEntry : r.limits.entries)
        strText += "\t" + std::to_string(stEntry.value) + ": " +
                   (stEntry.label.empty() ? std::to_string(stEntry.value) : stEntry.label) + "\n";
    return strText;
}

std::string listingText(const KeyListing& p_stListing) {
    std::string strText;
    // A channel that is not running gets a note before its rows.
    if (!p_stListing.running)
        strText = "channel " + std::to_string(p_stListing.channel) +
                  " is not running: init it for the style's ranges and the schemes' values\n";
    for (const KeyRow& stRow : p_stListing.keys)
        strText += rowText(stRow, p_stListing.current);
    return strText;
}

std::vector<u32> keysOf(const SimArgs& p_vecArgs) {
    std::vector<u32> vecKeys;
    // Every word may hold comma-separated keys, so "a,b c" gives three keys in that order.
    for (const std::string& strArg : p_vecArgs) {
        for (const std::string& strKey : simfmt::splitList(strArg, ','))
            vecKeys.push_back(simkeys::parseKey(strKey));
    }
    return vecKeys;
}

// "name=value[,name=value...]" words; the last word may be "nocache".
std::vector<simops::Assignment> assignmentsOf(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    std::vector<simops::Assignment> vecAssignments;
    for (const std::string& strArg : p_vecArgs) {
        for (const std::string& strPair : simfmt::splitList(strArg, ',')) {
            size_t nEq = strPair.find('=');
            // Refuses a pair with no '=', an empty name ("=5") or an empty value ("x=").
            if (nEq == std::string::npos || nEq == 0 || nEq + 1 == strPair.size())
                throw CommandError("'" + strPair + "' is not name=value");
            u32 nKey = simkeys::parseKey(strPair.substr(0, nEq));
            // The value text is parsed against the key on the camera's current channel.
            vecAssignments.push_back({nKey, simops::parseValue(p_objCamera, p_objCamera.channel(),
                                                               nKey, strPair.substr(nEq + 1))});
        }
    }
    return vecAssignments;
}

std::string setText(const SetReport& p_stReport) {
    std::string strText;
    for (const SetResult& r : p_stReport.keys) {
        // The ISP command is shown only when it is non-zero and differs from the key id.
        std::string strCommand = r.command != r.key && r.command != 0
                                     ? " (ISP command " + std::to_string(r.command) + ")"
                                     : "";
        strText += r.name + " set to " + std::to_string(r.value) + strCommand +
                   (p_stReport.cache ? "" : " (not cached)") + ": " + statusText(r.status) + "\n";
    }
    return strText;
}

}  // namespace

Reply cmdList(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    KeyListing stListing =
        simops::listKeys(p_objCamera, p_objCamera.channel(), p_vecArgs.empty() ? "" : p_vecArgs[0]);
    if (stListing.keys.empty()) throw CommandError("no key's name holds '" + p_vecArgs[0] + "'");
    return replyOf(stListing, listingText(stListing));
}

Reply cmdGet(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    GetReport stReport = simops::getKeys(p_objCamera, p_objCamera.channel(), keysOf(p_vecArgs));
    Reply stReply = replyOf(stReport, "");
    // Engaging optBare makes the bare output exist even when empty, and it collects one value per
    // line.
    stReply.optBare = "";
    for (const KeyReading& r : stReport.keys) {
        // The first unreadable key ends the answer, and keys read before it keep their lines.
        if (!r.ok) {
            stReply.strFailure = r.name + " could not be read";
            break;
        }
        stReply.strText += r.name + " = " + std::to_string(r.value) + "\n";
        *stReply.optBare += std::to_string(r.value) + "\n";
    }
    stReply.vecWarnings = stReport.warnings;
    return stReply;
}

Reply cmdSet(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    SimArgs vecArgs = p_vecArgs;
    // A trailing "nocache" turns caching off and is removed before the assignments are parsed.
    bool bCache = vecArgs.back() != "nocache";
    if (!bCache) vecArgs.pop_back();
    std::vector<simops::Assignment> vecAssignments;
    // A first word containing '=' selects the name=value form for every word. Otherwise exactly
    // "key value" is accepted.
    if (!vecArgs.empty() && vecArgs[0].find('=') != std::string::npos) {
        vecAssignments = assignmentsOf(p_objCamera, vecArgs);
    } else if (vecArgs.size() == 2) {
        u32 nKey = simkeys::parseKey(vecArgs[0]);
        vecAssignments.push_back(
            {nKey, simops::parseValue(p_objCamera, p_objCamera.channel(), nKey, vecArgs[1])});
    } else {
        throw CommandError(
            "usage: set <key> <value> [nocache], or set <key>=<value>[,...] [nocache]");
    }
    SetReport stReport =
        simops::setKeys(p_objCamera, p_objCamera.channel(), vecAssignments, bCache);
    Reply stReply = replyOf(stReport, setText(stReport));
    stReply.optBare = "";
    stReply.vecWarnings = stReport.warnings;
    // Only the last result's status decides the failure text.
    const SetResult& stLast = stReport.keys.back();
    if (stLast.status != 0)
        stReply.strFailure = stLast.name + " set to " + std::to_string(stLast.value) + ": " +
                             statusText(stLast.status);
    return stReply;
}

Reply cmdRestore(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    RestoreReport stReport =
        simops::restoreKey(p_objCamera, p_objCamera.channel(), simkeys::parseKey(p_vecArgs[0]));
    // A key that is not in the current scheme is reported as a failure with status -1.
    if (!stReport.held) {
        Reply stReply = replyOf(stReport, stReport.name + " is not in the current scheme\n");
        stReply.strFailure = stReport.name + " could not be restored: status -1";
        return stReply;
    }
    Reply stReply =
        replyOf(stReport, stReport.name + " restored: " + statusText(stReport.status) + "\n");
    if (stReport.status != 0)
        stReply.strFailure = stReport.name + " restore: " + statusText(stReport.status);
    return stReply;
}
