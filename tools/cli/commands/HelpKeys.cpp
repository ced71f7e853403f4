// SPDX-License-Identifier: Apache-2.0
// help keys: every key of the table with its command, handler and meaning, and the type, range or
// menu the running device's dynamic style gives it. --markdown renders the API reference's key
// page.
#include <utility>

#include "SensorKeyMeanings.h"
#include "SensorKeys.h"
#include "cli/Commands.h"
#include "ops/Operations.h"
#include "session/Camera.h"
#include "session/Words.h"

namespace {

// Each entry of LUXTUNE_SENSOR_KEY_MEANINGS becomes a pair of the key's stringized name and its
// meaning; meaningOf searches these pairs by name.
#define LUXTUNE_MEANING_ROW(name, meaning) {#name, meaning},
const std::pair<const char*, const char*> kMeanings[] = {
    LUXTUNE_SENSOR_KEY_MEANINGS(LUXTUNE_MEANING_ROW)};
#undef LUXTUNE_MEANING_ROW

// One key's row, as help prints it and as it goes into the JSON report.
struct KeyHelp {
    u32 id = 0;
    std::string name;
    std::string shortName;
    u32 command = 0;
    std::string handler;
    std::string type;  // as list shows it: range, menu, hidden, action, stored or value
    // The limits as listKeys reports them; values puts them into words.
    Limits limits;
    std::string values;  // the range or the menu in words, "" when neither is known
    std::string meaning;
};
// Only ever written, as the report below: neither is read back from JSON.
void to_json(Json& p_objJson, const KeyHelp& r) {
    // These overloads let the report convert to Json, and the keys vector converts through the
    // KeyHelp overload.
    p_objJson = {{"id", r.id},           {"name", r.name},       {"shortName", r.shortName},
                 {"command", r.command}, {"handler", r.handler}, {"type", r.type},
                 {"limits", r.limits},   {"values", r.values},   {"meaning", r.meaning}};
}

struct KeyHelpReport {
    std::string device;
    int channel = 0;
    bool running = false;  // false: no style yet, the limits are the ISP profile's
    std::vector<KeyHelp> keys;
};
void to_json(Json& p_objJson, const KeyHelpReport& r) {
    p_objJson = {
        {"device", r.device}, {"channel", r.channel}, {"running", r.running}, {"keys", r.keys}};
}

// The words given to help keys; this type is separate from the shell's own Request.
struct Request {
    bool bMarkdown = false;
    std::string strFilter;
};

// A linear search by full name; a key with no listed meaning gets "".
std::string meaningOf(const std::string& p_strName) {
    for (const auto& [szName, szMeaning] : kMeanings) {
        if (p_strName == szName) return szMeaning;
    }
    return "";
}

// A range reads "min to max", for example "-10 to 10". Otherwise each menu entry is its value,
// plus ": label" when it has one, joined by commas, for example "0: off, 1: on". A kind with no
// entries gives "", and the " (ISP)" mark is added only to a nonempty menu from the ISP profile.
std::string valuesText(const Limits& p_stLimits) {
    if (p_stLimits.kind == "range")
        return std::to_string(p_stLimits.min) + " to " + std::to_string(p_stLimits.max);
    std::vector<std::string> vecEntries;
    for (const MenuEntry& stEntry : p_stLimits.entries)
        vecEntries.push_back(std::to_string(stEntry.value) +
                             (stEntry.label.empty() ? "" : ": " + stEntry.label));
    std::string strText = simfmt::joined(vecEntries, ", ");
    return p_stLimits.source == "isp" && !strText.empty() ? strText + " (ISP)" : strText;
}

KeyHelpReport helpOf(SimCamera& p_objCamera, const std::string& p_strFilter) {
    KeyListing stListing = simops::listKeys(p_objCamera, p_objCamera.channel(), p_strFilter);
    // An empty listing, such as when no name holds the filter, is an error rather than an empty
    // page.
    if (stListing.keys.empty()) throw RequestError("no key's name holds '" + p_strFilter + "'");
    // The device name comes from the camera, while the channel and its running state come from the
    // listing.
    KeyHelpReport stReport{p_objCamera.device().strName, stListing.channel, stListing.running, {}};
    for (const KeyRow& r : stListing.keys) {
        stReport.keys.push_back({r.id, r.name, r.shortName, r.command, r.handler, r.type, r.limits,
                                 valuesText(r.limits), meaningOf(r.name)});
    }
    return stReport;
}

// The sentence has no final full stop because markdownPage continues it after a semicolon.
std::string sourceText(const KeyHelpReport& p_stReport) {
    std::string strChannel = std::to_string(p_stReport.channel);
    if (!p_stReport.running)
        return "Channel " + strChannel +
               " is not running: ranges and menus are the ISP profile's where it lists the "
               "command (init it for the device's dynamic style)";
    return "Type, range and menu are those the dynamic style of device " + p_stReport.device +
           " gives channel " + strChannel + ": a device's own style decides them";
}

std::string plainText(const KeyHelpReport& p_stReport) {
    std::string strText = sourceText(p_stReport) + "\n";
    // Each key takes two lines: its names, id, command, handler, type and values, then its
    // meaning, indented.
    for (const KeyHelp& k : p_stReport.keys) {
        strText += k.shortName + " (" + k.name + ") " + std::to_string(k.id) +
                   ": cmd=" + std::to_string(k.command) + " handler=" + k.handler + " " + k.type +
                   (k.values.empty() ? "" : " " + k.values) + "\n    " + k.meaning + "\n";
    }
    return strText;
}

// Text as Doxygen's Markdown shows it: its command characters and the table's bar escaped. (A
// key's name in the table is written #NAME, which Doxygen links to the enumerator.)
std::string markdownText(const std::string& p_strText) {
    // Each listed character gets a backslash before it, the backslash itself included: "a|b"
    // becomes "a\|b" and "<5" becomes "\<5".
    std::string strOut;
    for (char c : p_strText) {
        if (std::string("\\|<>&@#%").find(c) != std::string::npos) strOut += '\\';
        strOut += c;
    }
    return strOut;
}

const char* const kTypes =
    "Types: *range* takes any value from the lower to the upper limit, *menu* one of the listed "
    "values; *hidden* is kept in the schemes but not shown; *action* is a one-shot command, kept "
    "in no scheme; *stored* is kept in the schemes and never sent; *value* is a number the "
    "device's style does not describe (the device does not show the feature).\n";

// Only the values, the meaning and the source sentence are escaped. The key's name follows a bare
// # so it stays a link, and the handler and type are written as they are.
std::string markdownPage(const KeyHelpReport& p_stReport) {
    std::string strPage =
        "# Keys {#keys}\n\n"
        "Every key of the key-command table (#LUXTUNE_SENSOR_KEYS), in table order: its id (the "
        "SensorKey enumerator), the ISP command it is sent with (0: never sent), the "
        "ISensorController member that applies it, and what it sets "
        "(#LUXTUNE_SENSOR_KEY_MEANINGS). " +
        markdownText(sourceText(p_stReport)) +
        "; another device may give a key other limits, or not show it.\n\n" + kTypes +
        "\n| Key | Id | Command | Handler | Type | Range or menu | Meaning |\n"
        "|---|---:|---:|---|---|---|---|\n";
    for (const KeyHelp& k : p_stReport.keys) {
        strPage += "| #" + k.name + " | " + std::to_string(k.id) + " | " +
                   std::to_string(k.command) + " | " + k.handler + " | " + k.type + " | " +
                   markdownText(k.values) + " | " + markdownText(k.meaning) + " |\n";
    }
    return strPage;
}

// The words after "keys": --markdown, and at most one filter.
Request requestOf(const SimArgs& p_vecArgs) {
    // --markdown may stand anywhere and may repeat, but a second word of any other kind is a usage
    // error. For example, "help keys bright --markdown" gives the filter "bright".
    Request stRequest;
    bool bFiltered = false;
    for (size_t i = 0; i < p_vecArgs.size(); ++i) {
        if (p_vecArgs[i] == "--markdown") {
            stRequest.bMarkdown = true;
        } else if (!bFiltered) {
            stRequest.strFilter = p_vecArgs[i];
            bFiltered = true;
        } else {
            throw RequestError("usage: help keys [filter] [--markdown]");
        }
    }
    return stRequest;
}

Reply helpKeysTopic(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    Request stRequest = requestOf(p_vecArgs);
    KeyHelpReport stReport = helpOf(p_objCamera, stRequest.strFilter);
    // The JSON answer is the same report either way; --markdown changes only the text.
    return replyOf(stReport, stRequest.bMarkdown ? markdownPage(stReport) : plainText(stReport));
}

}  // namespace

HelpTopic keysHelpTopic() {
    // Declared as needing the selected channel, because the limits come from the running channel's
    // style; while the channel is not running they are the ISP profile's.
    return {"keys",
            "every key: id, ISP command, handler, type, range or menu, and what it sets (a filter "
            "keeps names that hold it; --markdown prints the API reference's key page)",
            helpKeysTopic, Needs::kChannel};
}
