// SPDX-License-Identifier: Apache-2.0
// Commands for single keys: list, get, set and restore.
#include <algorithm>

#include "cli/Commands.h"
#include "ops/KeyNames.h"
#include "ops/Operations.h"
#include "session/Words.h"

namespace {

// Builds the status part of a report line. A negative status also names the key the batch stopped
// at: for example -34 gives "status -34 (" plus the name of key 34 plus " failed)". Zero and
// positive values get only the number.
std::string statusText(int p_nStatus) {
    std::string strText = "status " + std::to_string(p_nStatus);
    // The batch answers minus the id of the key it stopped at.
    if (p_nStatus < 0)
        strText += " (" + simkeys::keyName(static_cast<u32>(-static_cast<long long>(p_nStatus))) +
                   " failed)";
    return strText;
}

// Joins every scheme's value with commas. A null value prints as "-", and the scheme at index
// p_nCurrent gets a trailing "*". For example [10,null,30] with current 1 gives "10,-*,30". A
// negative or out-of-range current marks none.
std::string valuesText(const Json& p_objValues, int p_nCurrent) {
    std::string strText;
    for (size_t s = 0; s < p_objValues.size(); ++s) {
        strText += s ? "," : "";
        strText += p_objValues[s].is_null() ? "-" : std::to_string(p_objValues[s].get<int>());
        if (static_cast<int>(s) == p_nCurrent) strText += "*";
    }
    return strText;
}

// A listing's columns: the name right-aligned, the id right-aligned, the type, then the facts,
// each in a column of its own, as v4l2-ctl -l lines controls up.
enum Column : size_t { kName, kId, kType, kFirstFact };

// Returns "" for a null value, so a missing fact still takes up its column and later facts stay
// aligned. Strings print unquoted. Any other JSON value prints in its dump() form.
std::string fact(const char* p_szName, const Json& p_objValue) {
    if (p_objValue.is_null()) return "";
    return std::string(p_szName) + "=" +
           (p_objValue.is_string() ? p_objValue.get<std::string>() : p_objValue.dump());
}

// Each row has exactly 3 + 9 cells in a fixed order, whatever the key. Facts that don't apply are
// empty strings, so a given fact sits at the same index in every row. A range takes min and max
// directly. A menu with entries takes the smallest and largest entry values. Any other kind, or an
// empty menu, leaves both null and their columns blank.
std::vector<std::string> rowCells(const KeyRow& r, int p_nCurrent) {
    std::vector<std::string> vecCells = {r.shortName, std::to_string(r.id), "(" + r.type + ")"};
    const Limits& l = r.limits;
    bool bMenu = l.kind == "menu" && !l.entries.empty();
    Json objMin, objMax;
    if (l.kind == "range") {
        objMin = l.min;
        objMax = l.max;
    } else if (bMenu) {
        auto [itMin, itMax] = std::minmax_element(
            l.entries.begin(), l.entries.end(),
            [](const MenuEntry& a, const MenuEntry& b) { return a.value < b.value; });
        objMin = itMin->value;
        objMax = itMax->value;
    }
    // The current value is read only when schemes is an array and p_nCurrent is a valid index into
    // it. Otherwise the value fact stays empty.
    Json objValue;
    if (r.schemes.is_array() && p_nCurrent >= 0 &&
        static_cast<size_t>(p_nCurrent) < r.schemes.size())
        objValue = r.schemes[static_cast<size_t>(p_nCurrent)];
    // The order of this list sets the column order after kFirstFact. Reordering it changes the
    // output and the header columns described in the help text.
    for (const std::string& strCell :
         {fact("min", objMin), fact("max", objMax), fact("step", r.step ? Json(r.step) : Json()),
          fact("default", r.factory), fact("value", objValue),
          r.schemes.is_array() ? "schemes=" + valuesText(r.schemes, p_nCurrent) : std::string(),
          fact("cmd", r.command ? Json(r.command) : Json()), "handler=" + r.handler,
          r.flags.empty() ? std::string() : "flags=" + simfmt::joined(r.flags, ",")})
        vecCells.push_back(strCell);
    return vecCells;
}

// Pads with spaces up to p_nWidth, on the left when right-aligned. A cell already as wide or wider
// comes back unchanged and is never cut.
std::string padded(const std::string& p_strCell, size_t p_nWidth, bool p_bRight) {
    std::string strPad(p_nWidth > p_strCell.size() ? p_nWidth - p_strCell.size() : 0, ' ');
    return p_bRight ? strPad + p_strCell : p_strCell + strPad;
}

// Name and id are right-aligned (c <= kId) and the rest left-aligned. The type column is followed
// by " : " and every other column by one space.
std::string joinedRow(const std::vector<std::string>& p_vecCells,
                      const std::vector<size_t>& p_vecWidths) {
    std::string strLine;
    for (size_t c = 0; c < p_vecCells.size(); ++c) {
        if (p_vecWidths[c] == 0) continue;  // a column no row fills
        strLine += padded(p_vecCells[c], p_vecWidths[c], c <= kId);
        strLine += c == kType ? " : " : " ";
    }
    // Strips the trailing padding and separators left by empty final columns. This works because
    // the name and id cells are never all spaces.
    strLine.erase(strLine.find_last_not_of(' ') + 1);
    return strLine + "\n";
}

// Runs two passes: the first builds every row and finds each column's widest cell, the second
// prints with those widths. The note about a channel that is not running comes first, but the keys
// are listed anyway.
std::string listingText(const KeyListing& p_stListing) {
    std::string strText;
    if (!p_stListing.running)
        strText = "channel " + std::to_string(p_stListing.channel) +
                  " is not running: init it for the style's ranges and the schemes' values\n";
    std::vector<std::vector<std::string>> vecRows;
    std::vector<size_t> vecWidths;
    for (const KeyRow& stRow : p_stListing.keys) {
        vecRows.push_back(rowCells(stRow, p_stListing.current));
        // All rows have the same cell count, so this resize only grows the widths vector on the
        // first row.
        vecWidths.resize(vecRows.back().size(), 0);
        for (size_t c = 0; c < vecRows.back().size(); ++c)
            vecWidths[c] = std::max(vecWidths[c], vecRows.back()[c].size());
    }
    // A menu's entries line up under the facts.
    std::string strIndent(
        vecWidths.empty() ? 0 : vecWidths[kName] + vecWidths[kId] + vecWidths[kType] + 5, ' ');
    // The extra 5 in the indent is the separators after name (1), id (1) and type (3). Menu
    // entries therefore start where the first fact column starts. An entry with an empty label
    // repeats its value, as in "2: 2".
    for (size_t i = 0; i < vecRows.size(); ++i) {
        strText += joinedRow(vecRows[i], vecWidths);
        for (const MenuEntry& stEntry : p_stListing.keys[i].limits.entries)
            strText += strIndent + std::to_string(stEntry.value) + ": " +
                       (stEntry.label.empty() ? std::to_string(stEntry.value) : stEntry.label) +
                       "\n";
    }
    return strText;
}

// Each argument word may itself be a comma list. "get a,b c" yields the three keys a, b, c in that
// order, and duplicates are kept.
std::vector<u32> keysOf(const SimArgs& p_vecArgs) {
    std::vector<u32> vecKeys;
    for (const std::string& strArg : p_vecArgs) {
        for (const std::string& strKey : simfmt::splitList(strArg, ','))
            vecKeys.push_back(simkeys::parseKey(strKey));
    }
    return vecKeys;
}

// "name=value[,name=value...]" words; the last word may be "nocache".
std::vector<simops::Assignment> assignmentsOf(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // Rejects a pair with no "=", an empty name ("=5") or an empty value ("a="). Each value is
    // parsed against its own key on the camera's current channel, so a menu label is resolved per
    // key.
    std::vector<simops::Assignment> vecAssignments;
    for (const std::string& strArg : p_vecArgs) {
        for (const std::string& strPair : simfmt::splitList(strArg, ',')) {
            size_t nEq = strPair.find('=');
            if (nEq == std::string::npos || nEq == 0 || nEq + 1 == strPair.size())
                throw RequestError("'" + strPair + "' is not name=value");
            u32 nKey = simkeys::parseKey(strPair.substr(0, nEq));
            vecAssignments.push_back({nKey, simops::parseValue(p_objCamera, p_objCamera.channel(),
                                                               nKey, strPair.substr(nEq + 1))});
        }
    }
    return vecAssignments;
}

// Writes one line per key result. The ISP command is shown only when it is nonzero and differs
// from the key id. Every line carries the same "(not cached)" note when the batch was not cached.
std::string setText(const SetReport& p_stReport) {
    std::string strText;
    for (const SetResult& r : p_stReport.keys) {
        std::string strCommand = r.command != r.key && r.command != 0
                                     ? " (ISP command " + std::to_string(r.command) + ")"
                                     : "";
        strText += r.name + " set to " + std::to_string(r.value) + strCommand +
                   (p_stReport.cache ? "" : " (not cached)") + ": " + statusText(r.status) + "\n";
    }
    return strText;
}

// An empty argument list passes "" as the filter to listKeys. An empty listing is an error, not
// empty output.
Reply cmdList(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    KeyListing stListing =
        simops::listKeys(p_objCamera, p_objCamera.channel(), p_vecArgs.empty() ? "" : p_vecArgs[0]);
    if (stListing.keys.empty()) throw RequestError("no key's name holds '" + p_vecArgs[0] + "'");
    return replyOf(stListing, listingText(stListing));
}

// Stops at the first key that could not be read and records the failure there. Lines for the keys
// read before it stay in the text and in the bare output. Bare output holds one raw value per line
// for -q.
Reply cmdGet(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    GetReport stReport = simops::getKeys(p_objCamera, p_objCamera.channel(), keysOf(p_vecArgs));
    Reply stReply = replyOf(stReport, "");
    stReply.optBare = "";
    for (const KeyReading& r : stReport.keys) {
        if (!r.ok) {
            stReply.strFailure = r.name + " could not be read";
            break;
        }
        std::string strLabel = r.label.is_string() ? " (" + r.label.get<std::string>() + ")" : "";
        stReply.strText += r.name + " = " + std::to_string(r.value) + strLabel + "\n";
        *stReply.optBare += std::to_string(r.value) + "\n";
    }
    stReply.vecWarnings = stReport.warnings;
    return stReply;
}

// "nocache" is recognised only as the last word. For example "set 34 70 nocache" becomes
// ["34","70"] uncached and takes the two-word branch. A first word containing "=" selects the
// name=value form, which also takes any number of words.
Reply cmdSet(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    SimArgs vecArgs = p_vecArgs;
    bool bCache = vecArgs.back() != "nocache";
    if (!bCache) vecArgs.pop_back();
    std::vector<simops::Assignment> vecAssignments;
    if (!vecArgs.empty() && vecArgs[0].find('=') != std::string::npos) {
        vecAssignments = assignmentsOf(p_objCamera, vecArgs);
    } else if (vecArgs.size() == 2) {
        u32 nKey = simkeys::parseKey(vecArgs[0]);
        vecAssignments.push_back(
            {nKey, simops::parseValue(p_objCamera, p_objCamera.channel(), nKey, vecArgs[1])});
    } else {
        throw RequestError(
            "usage: set <key> <value> [nocache], or set <key>=<value>[,...] [nocache]");
    }
    SetReport stReport =
        simops::setKeys(p_objCamera, p_objCamera.channel(), vecAssignments, bCache);
    Reply stReply = replyOf(stReport, setText(stReport));
    stReply.optBare = "";
    stReply.vecWarnings = stReport.warnings;
    // Failure is decided from the last result alone. The help text says the first refused key ends
    // the batch, so that key is the last one reported.
    const SetResult& stLast = stReport.keys.back();
    if (stLast.status != 0)
        stReply.strFailure = stLast.name + " set to " + std::to_string(stLast.value) + ": " +
                             statusText(stLast.status);
    return stReply;
}

Reply cmdRestore(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    RestoreReport stReport =
        simops::restoreKey(p_objCamera, p_objCamera.channel(), simkeys::parseKey(p_vecArgs[0]));
    // A key not held in the current scheme is reported as a failure with status -1 text, without
    // any send to the ISP having a status of its own.
    if (!stReport.held) {
        Reply stReply = actionOf(stReport, stReport.name + " is not in the current scheme\n");
        stReply.strFailure = stReport.name + " could not be restored: status -1";
        return stReply;
    }
    Reply stReply =
        actionOf(stReport, stReport.name + " restored: " + statusText(stReport.status) + "\n");
    if (stReport.status != 0)
        stReply.strFailure = stReport.name + " restore: " + statusText(stReport.status);
    return stReply;
}

}  // namespace

// Builds the registry entries that pair each command word with its usage line, summary, help text
// and handler in this file. get and set use kAnyCount because each word can carry several
// comma-separated keys.
std::vector<SimCommand> keyCommands() {
    return {
        {"list", "list [filter]", 0, 1,
         "every key in columns: id, type, range, step, default, values, command, flags",
         "Like v4l2-ctl -L: a key a line, in columns: short name, id, (type), min, max and step "
         "of a range (a menu's entries follow on their own lines), default (the factory "
         "scheme's value), value (the current scheme's), schemes (every user scheme's, * marks "
         "the current one), the ISP command and handler, and flags: action (a one-shot action, "
         "no value to keep), cache-only (kept in the schemes, never sent to the ISP), hidden "
         "(the settings page never shows it) and the key's traits. The range or menu comes from "
         "the dynamic style, else from the ISP's profile. The filter keeps names that hold it."
         "\n  list\n  list shutter\n  list --json",
         cmdList, Needs::kChannel},
        {"get", "get <key>[,<key>...] ...", 1, kAnyCount,
         "read keys from the current scheme, a menu value with its label (-q: bare values)",
         "Keys by table name (KEY_BRIGHTNESS), short name (brightness, any case) or id. Like "
         "v4l2-ctl -C.\n  get brightness\n  get -q brightness,contrast\n  get --json 34",
         cmdGet, Needs::kChannel},
        {"set", "set <key>=<value>[,...] [nocache]", 1, kAnyCount,
         "apply values (set <key> <value> also works), cached unless nocache",
         "Like v4l2-ctl -c. A value is a number or a menu entry's label. Values outside the "
         "key's range or menu and ids outside the table are warnings, errors with --strict. The "
         "first key the library refuses ends the command (exit 3 in a script).\n"
         "  set brightness=70,contrast=40\n  set KEY_WDR_MODE auto\n  set 34 70 nocache",
         cmdSet, Needs::kChannel},
        {"restore", "restore <key>", 1, 1, "send the current scheme's value again", "", cmdRestore,
         Needs::kChannel},
    };
}
