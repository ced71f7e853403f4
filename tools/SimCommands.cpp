// SPDX-License-Identifier: Apache-2.0
#include "SimCommands.h"

#include <algorithm>
#include <utility>

#include "SimCamera.h"
#include "SimFormat.h"

namespace {

// Column where summaries start in help listings; usageLine and overview pad to it and always leave
// at least one space. Example: 'device [name]', 13 characters, gets 21 spaces; a 40-character
// usage gets one.
constexpr size_t kUsageWidth = 34;
// Largest edit distance at which a mistyped name still suggests a command. Example: 'quitt' is one
// edit from quit, so quit is among the suggestions.
constexpr size_t kNearCommand = 2;

const std::vector<SimCommand>& table() {
    // Built once on first use and returned by reference, so the references commandNamed and
    // findSimCommand hand out stay valid for the program's life. The entries' order is the order
    // help lists them in. Each gives the name, the usage text, two numbers matching the usage's
    // required and optional words (kAnyCount for get, set and help), the one-line summary, the
    // long help with its examples, the handler and, for some, a Needs value; kChannel marks
    // commands that work on the selected channel, while help and quit name kNothing.
    static const std::vector<SimCommand> vecCommands = {
        {"device", "device [name]", 0, 1,
         "show the device, or choose a variant (before the first init)",
         "The variants are bullet, dome, lpr, thermal-dual and thermal. A root that already holds "
         "another device's schemes keeps its device.\n  device dome",
         cmdDevice},
        {"init", "init [channel]", 0, 1, "start a channel's controller",
         "Builds the style and the factory values, creates the scheme files, applies scheme 0 "
         "and starts the scheduler thread. A false init exits 3 in a script. A command that "
         "needs the selected channel starts it on its own when the session has not started it "
         "yet, so init is needed only for another channel, or again after uinit.\n"
         "  init; init 2",
         cmdInit},
        {"uinit", "uinit [channel]", 0, 1, "stop a channel's controller",
         "Changes never flushed in a --root session are lost: a warning says which.\n  uinit 1",
         cmdUinit},
        {"channel", "channel [n]", 0, 1, "show or select the channel later commands address",
         "  channel 2", cmdChannel},
        {"status", "status", 0, 0,
         "show the device, the root, the clock and every channel (its scheme and switching)", "",
         cmdStatus},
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
        {"schedule", "schedule", 0, 0,
         "switching, selection, each scheme's window, the clock, day/night and the rule that "
         "chose the scheme",
         "A window is read by position (start hour and minute, end hour and minute); the first "
         "window that holds the clock wins, and one whose start is not before its end never "
         "matches.\n  set KEY_SCHEME_START_HOUR=8,KEY_SCHEME_END_HOUR=18; clock 08:30; schedule",
         cmdSchedule, Needs::kChannel},
        {"clock", "clock [hh:mm|real]", 0, 1, "show or fix the device clock", "  clock 07:59",
         cmdClock},
        {"daynight", "daynight [day|night]", 0, 1,
         "show or set the day/night state the ISP reports",
         "The state of the selected channel's ISP channel. Schemes follow it when scheme 0 "
         "selects by day/night (KEY_SCHEME_MODE 2, set while scheme 0 is current: selection "
         "daynight) and switching is on: scheme 0 is then the day scheme and scheme 1 the night "
         "scheme, and the scheduler switches between them within a simulated second.\n"
         "  scheme 0; set KEY_SCHEME_MODE=2; switching on; daynight night; run 30; scheme",
         cmdDayNight},
        {"run", "run <seconds>", 1, 1, "let the scheduler threads run for simulated seconds",
         "One simulated second lasts 5 ms.\n  run 30", cmdRun, Needs::kChannel},
        {"tick", "tick [n]", 0, 1, "run n scheduler passes on this thread", "", cmdTick,
         Needs::kChannel},
        {"zoom", "zoom [in|out|position]", 0, 1, "show the zoom position and ratio, or move it",
         "Under the lens lock the library answers done and sends nothing: the command says so.",
         cmdZoom, Needs::kChannel},
        {"focus", "focus [far|near|position]", 0, 1, "show the focus position, or move it", "",
         cmdFocus, Needs::kChannel},
        {"iris", "iris [up|down|code]", 0, 1, "show the aperture code, or open, close or set it",
         "", cmdIris, Needs::kChannel},
        {"shutter", "shutter [up|down|index]", 0, 1,
         "the maximum shutter's position in the ISP's list", "", cmdShutter, Needs::kChannel},
        {"light", "light [ir|white] [0|1]", 0, 2, "show or switch a light (one at a time)", "",
         cmdLight, Needs::kChannel},
        {"lighttype", "lighttype <n>", 1, 1, "choose the light type (0 to 3)", "", cmdLightType,
         Needs::kChannel},
        {"lenslock", "lenslock [on|off]", 0, 1, "show or set the lens lock", "", cmdLensLock,
         Needs::kChannel},
        {"version", "version", 0, 0, "the camera version the ISP reports", "", cmdVersion,
         Needs::kChannel},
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
        {"fail", "fail <cmd> [option] <status>", 1, 3,
         "make ISP calls answer a status (0 or fail clear: no longer)",
         "The command is a key (its ISP command is used), a number or any; the option is set, "
         "get, range, correct, exec-status or any.\n  fail brightness set -5\n  fail any get -1\n"
         "  fail clear",
         cmdFail},
        {"disk", "disk [full|ro|ok]", 0, 1, "make the disk full, read-only, or healthy again", "",
         cmdDisk},
        {"powercut", "powercut [<n> [outcome]|off]", 0, 2,
         "cut the power at the n-th disk operation from now",
         "The outcome is what unsynced data becomes: lost (the default), kept, empty or torn. "
         "After the cut every file operation fails until powercut off.\n  powercut 3; flush",
         cmdPowerCut},
        {"unreadable", "unreadable [<path part>|off]", 0, 1,
         "files whose path holds the text cannot be read", "  unreadable sensor1_0.cfg",
         cmdUnreadable},
        {"faults", "faults [clear]", 0, 1, "show every injected fault, or clear them all", "",
         cmdFaults},
        {"help", "help [command|topic]", 0, kAnyCount, "list the commands, or explain one",
         "  help set\n  help modes", cmdHelp, Needs::kNothing},
        {"quit", "quit", 0, 0, "stop every channel and leave", "", cmdQuit, Needs::kNothing},
    };
    return vecCommands;
}

// Older names that still work.
constexpr std::pair<const char*, const char*> kAliases[] = {{"mode", "switching"}};

// Ignores the camera and its arguments; the same text fills the plain reply and the JSON's text
// field, so both outputs say the same thing.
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
    // Topics are matched by exact name in cmdHelp and needsOf before any command is looked up, so
    // a topic named like a command would hide that command from help. Each gives its name,
    // summary, handler and Needs: keys needs a channel, modes needs nothing.
    static const std::vector<HelpTopic> vecTopics = {
        {"modes", "switching and selection: what decides when schemes change", modesTopic,
         Needs::kNothing},
        {"keys",
         "every key: id, ISP command, handler, type, range or menu, and what it sets (a filter "
         "keeps names that hold it; --markdown prints the API reference's key page)",
         helpKeysTopic, Needs::kChannel},
    };
    return vecTopics;
}

std::string usageLine(const SimCommand& p_stCommand) {
    std::string strUsage = p_stCommand.szUsage;
    // Pads to kUsageWidth, or one space past a longer usage, so the summary never touches the
    // usage text.
    strUsage.resize(std::max(strUsage.size() + 1, kUsageWidth), ' ');
    return strUsage + p_stCommand.szSummary + "\n";
}

const SimCommand* commandNamed(const std::string& p_strName) {
    std::string strName = p_strName;
    // Aliases are applied first, so 'mode' finds the switching entry; the match is exact and
    // case-sensitive, and an unknown name gives null.
    for (const auto& [szAlias, szName] : kAliases) {
        if (strName == szAlias) strName = szName;
    }
    for (const SimCommand& stCommand : table()) {
        if (strName == stCommand.szName) return &stCommand;
    }
    return nullptr;
}

Json commandRecord(const SimCommand& p_stCommand) {
    // The four fields every JSON listing of a command carries, shared by the full overview and
    // single-command help.
    return {{"name", p_stCommand.szName},
            {"usage", p_stCommand.szUsage},
            {"summary", p_stCommand.szSummary},
            {"help", p_stCommand.szHelp}};
}

Reply overview() {
    Json objCommands = Json::array();
    Json objTopics = Json::array();
    std::string strText;
    // One pass over the table fills the text and the JSON array in the same order; the topics then
    // follow under their own heading in both.
    for (const SimCommand& stCommand : table()) {
        objCommands.push_back(commandRecord(stCommand));
        strText += usageLine(stCommand);
    }
    strText += "Topics (help <topic>):\n";
    for (const HelpTopic& stTopic : topics()) {
        objTopics.push_back({{"name", stTopic.szName}, {"summary", stTopic.szSummary}});
        std::string strName = std::string("  ") + stTopic.szName;
        // Topic names are indented two spaces and padded to the same column as the usages, with
        // the same one-space minimum.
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
    // Public access to the static table; the reference stays valid for the program's life.
    return table();
}

const std::vector<HelpTopic>& helpTopics() {
    return topics();
}

Needs needsOf(const SimCommand& p_stCommand, const SimArgs& p_vecArgs) {
    // Only help's needs depend on its arguments: 'help keys' takes the keys topic's kChannel,
    // while help alone, help with a command name or help with an unknown word keeps help's own
    // kNothing. Every other command answers its table entry's value.
    if (p_stCommand.pfnRun != cmdHelp || p_vecArgs.empty()) return p_stCommand.eNeeds;
    for (const HelpTopic& stTopic : topics()) {
        if (p_vecArgs[0] == stTopic.szName) return stTopic.eNeeds;
    }
    return p_stCommand.eNeeds;
}

const SimCommand& findSimCommand(const std::string& p_strName) {
    // An exact or alias match returns at once; otherwise this always throws, so callers never get
    // a missing command back.
    if (const SimCommand* pCommand = commandNamed(p_strName)) return *pCommand;
    std::vector<std::string> vecNear;
    for (const SimCommand& stCommand : table()) {
        // Candidates are gathered in table order, so suggestions appear in the order help lists
        // them before being joined with ' or '.
        if (simfmt::editDistance(p_strName, stCommand.szName) <= kNearCommand)
            vecNear.push_back(stCommand.szName);
    }
    // With no candidate the hint is empty and the message ends at 'help lists them)'.
    std::string strHint =
        vecNear.empty() ? "" : ", did you mean " + simfmt::joined(vecNear, " or ") + "?";
    throw CommandError("unknown command '" + p_strName + "' (help lists them" + strHint + ")");
}

Reply cmdHelp(SimCamera& p_objCamera, const SimArgs& p_vecArgs) {
    // No argument gives the full listing of commands and topics.
    if (p_vecArgs.empty()) return overview();
    for (const HelpTopic& stTopic : topics()) {
        // A topic takes the words after its name as its own arguments, so 'help keys shutter'
        // hands 'shutter' on to the keys topic.
        if (p_vecArgs[0] == stTopic.szName)
            return stTopic.pfnRun(p_objCamera, SimArgs(p_vecArgs.begin() + 1, p_vecArgs.end()));
    }
    // A command name allows no further words: 'help set get' fails with the usage line.
    if (p_vecArgs.size() > 1) throw CommandError("usage: help [command|topic]");
    const SimCommand& stCommand = findSimCommand(p_vecArgs[0]);  // names the nearest ones
    Reply stReply;
    stReply.objJson = {{"commands", Json::array({commandRecord(stCommand)})}};
    stReply.strText = usageLine(stCommand);
    // The long help is added only when non-empty; entries such as status or export show just their
    // usage line.
    if (*stCommand.szHelp) stReply.strText += std::string(stCommand.szHelp) + "\n";
    return stReply;
}

Reply cmdQuit(SimCamera& p_objCamera, const SimArgs&) {
    // Only raises the flag; runCommands and runStream check it after each command and stop, and
    // the channels are stopped by shutdown when the camera goes away.
    p_objCamera.requestQuit();
    return Reply{};
}
