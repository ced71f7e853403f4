// SPDX-License-Identifier: Apache-2.0
#include "cli/Commands.h"

#include <algorithm>
#include <utility>

#include "session/Camera.h"
#include "session/Words.h"

namespace {

// The column where summaries start in help's listing; a longer usage still gets one space before
// its summary.
constexpr size_t kUsageWidth = 34;
// The largest edit distance at which a known name is suggested for an unknown one.
constexpr size_t kNearCommand = 2;

// Older names that still work.
constexpr std::pair<const char*, const char*> kAliases[] = {{"mode", "switching"}};

// The prompt's own commands, below.
Reply cmdHelp(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdQuit(SimCamera& p_objCamera, const SimArgs& p_vecArgs);

// Each group's rows in turn, then the prompt's own commands: the order help lists them in.
std::vector<SimCommand> allCommands() {
    std::vector<SimCommand> vecCommands;
    for (std::vector<SimCommand> (*pfnGroup)() :
         {channelCommands, keyCommands, textCommands, schemeCommands, timeCommands, lensCommands,
          traceCommands, faultCommands}) {
        std::vector<SimCommand> vecGroup = pfnGroup();
        vecCommands.insert(vecCommands.end(), vecGroup.begin(), vecGroup.end());
    }
    // help takes any word count so that topics can read their own words; cmdHelp checks the count
    // itself when the words name a command.
    vecCommands.push_back({"help", "help [command|topic]", 0, kAnyCount,
                           "list the commands, or explain one", "  help set\n  help modes", cmdHelp,
                           Needs::kNothing});
    vecCommands.push_back(
        {"quit", "quit", 0, 0, "stop every channel and leave", "", cmdQuit, Needs::kNothing});
    return vecCommands;
}

const std::vector<SimCommand>& table() {
    // Built once on first use; commandNamed and findSimCommand hand out references into this
    // vector, which lives as long as the program.
    static const std::vector<SimCommand> vecCommands = allCommands();
    return vecCommands;
}

// Fixed text: the camera and the words are ignored, which is why the topic needs nothing.
Reply modesTopic(SimCamera&, const SimArgs&) {
    Reply stReply;
    stReply.strText =
        "Two settings decide how schemes change:\n"
        "  switching  on or off: whether the scheduler may switch schemes at all. It is the\n"
        "             library's parameter mode (setParamMode 1 or 0); mode 1|0 is its old\n"
        "             name. status, schedule and the page show it.\n"
        "  selection  how the scheduler chooses: manual (only the host switches), time (by\n"
        "             each scheme's time window) or daynight (scheme 0 by day, scheme 1 by\n"
        "             night). It is KEY_SCHEME_MODE (0, 1, 2) of scheme 0, taken only while\n"
        "             scheme 0 is current: selection daynight, or set KEY_SCHEME_MODE=2 there.\n"
        "The scheduler switches only with switching on and a selection other than manual;\n"
        "schedule shows both and the rule that chose the current scheme.\n"
        "  scheme 0; selection daynight; switching on; daynight night; run 30; scheme\n";
    stReply.objJson = {{"topic", "modes"}, {"text", stReply.strText}};
    return stReply;
}

const std::vector<HelpTopic>& topics() {
    // help lists the topics in this order, and cmdHelp and needsOf search them in it.
    static const std::vector<HelpTopic> vecTopics = {
        {"modes", "switching and selection: what decides when schemes change", modesTopic,
         Needs::kNothing},
        keysHelpTopic(),
    };
    return vecTopics;
}

// Pads the usage to kUsageWidth: "quit" (4 characters) gets 30 spaces, while a 40-character usage
// gets just one.
std::string usageLine(const SimCommand& p_stCommand) {
    std::string strUsage = p_stCommand.szUsage;
    strUsage.resize(std::max(strUsage.size() + 1, kUsageWidth), ' ');
    return strUsage + p_stCommand.szSummary + "\n";
}

// An alias is mapped first, so "mode" finds the switching row; the result is nullptr when no name
// matches exactly.
const SimCommand* commandNamed(const std::string& p_strName) {
    std::string strName = p_strName;
    for (const auto& [szAlias, szName] : kAliases) {
        if (strName == szAlias) strName = szName;
    }
    for (const SimCommand& stCommand : table()) {
        if (strName == stCommand.szName) return &stCommand;
    }
    return nullptr;
}

Json commandRecord(const SimCommand& p_stCommand) {
    return {{"name", p_stCommand.szName},
            {"usage", p_stCommand.szUsage},
            {"summary", p_stCommand.szSummary},
            {"help", p_stCommand.szHelp}};
}

// The text and the JSON list the commands and topics in the same order, the table's.
Reply overview() {
    Json objCommands = Json::array();
    Json objTopics = Json::array();
    std::string strText;
    for (const SimCommand& stCommand : table()) {
        objCommands.push_back(commandRecord(stCommand));
        strText += usageLine(stCommand);
    }
    strText += "Topics (help <topic>):\n";
    for (const HelpTopic& stTopic : topics()) {
        objTopics.push_back({{"name", stTopic.szName}, {"summary", stTopic.szSummary}});
        std::string strName = std::string("  ") + stTopic.szName;
        strName.resize(std::max(strName.size() + 1, kUsageWidth), ' ');
        strText += strName + stTopic.szSummary + "\n";
    }
    strText +=
        "Any command also takes --json (its answer as JSON) and -q (bare values; commands that "
        "act print nothing). Keys: table name, short name (brightness) or id.\n";
    Reply stReply;
    stReply.objJson = {{"commands", objCommands}, {"topics", objTopics}};
    stReply.strText = strText;
    return stReply;
}

}  // namespace

const std::vector<SimCommand>& simCommands() {
    return table();
}

const std::vector<HelpTopic>& helpTopics() {
    return topics();
}

// Only help whose first word names a topic takes that topic's needs; "help set" and plain "help"
// keep help's own.
Needs needsOf(const SimCommand& p_stCommand, const SimArgs& p_vecArgs) {
    if (p_stCommand.pfnRun != cmdHelp || p_vecArgs.empty()) return p_stCommand.eNeeds;
    for (const HelpTopic& stTopic : topics()) {
        if (p_vecArgs[0] == stTopic.szName) return stTopic.eNeeds;
    }
    return p_stCommand.eNeeds;
}

// Suggestions compare the name as typed with every table name, aliases not included; when none is
// near, the message carries no hint.
const SimCommand& findSimCommand(const std::string& p_strName) {
    if (const SimCommand* pCommand = commandNamed(p_strName)) return *pCommand;
    std::vector<std::string> vecNear;
    for (const SimCommand& stCommand : table()) {
        if (simfmt::editDistance(p_strName, stCommand.szName) <= kNearCommand)
            vecNear.push_back(stCommand.szName);
    }
    std::string strHint =
        vecNear.empty() ? "" : ", did you mean " + simfmt::joined(vecNear, " or ") + "?";
    throw RequestError("unknown command '" + p_strName + "' (help lists them" + strHint + ")");
}

namespace {

Reply cmdHelp(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // No words: the full listing.
    if (p_vecArgs.empty()) return overview();
    // Topics are matched before commands, so a topic wins over a command of the same name; the
    // words after the topic's name go to it.
    for (const HelpTopic& stTopic : topics()) {
        if (p_vecArgs[0] == stTopic.szName)
            return stTopic.pfnRun(p_objCamera, SimArgs(p_vecArgs.begin() + 1, p_vecArgs.end()));
    }
    // More than one word is a usage error unless the first word named a topic.
    if (p_vecArgs.size() > 1) throw RequestError("usage: help [command|topic]");
    const SimCommand& stCommand = findSimCommand(p_vecArgs[0]);  // names the nearest ones
    Reply stReply;
    stReply.objJson = {{"commands", Json::array({commandRecord(stCommand)})}};
    stReply.strText = usageLine(stCommand);
    // szHelp is added only when it is not empty.
    if (*stCommand.szHelp) stReply.strText += std::string(stCommand.szHelp) + "\n";
    return stReply;
}

Reply cmdQuit(SimCamera& p_objCamera, const SimArgs&) {
    // Only sets the request; runCommands and runStream check quitRequested after each command and
    // stop. The empty reply prints nothing.
    p_objCamera.requestQuit();
    return Reply{};
}

}  // namespace
