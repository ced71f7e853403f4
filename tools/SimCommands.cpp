#include "SimCommands.h"

#include <algorithm>

#include "SimCamera.h"
#include "SimFormat.h"

namespace {

constexpr size_t kUsageWidth = 34;
constexpr size_t kNearCommand = 2;

const std::vector<SimCommand>& table() {
    static const std::vector<SimCommand> vecCommands = {
        {"device", "device [name]", 0, 1,
         "show the device, or choose a variant (before the first init)",
         "The variants are bullet, dome, lpr, thermal-dual and thermal. A root that already holds "
         "another device's schemes keeps its device.\n  device dome",
         cmdDevice},
        {"init", "init [channel]", 0, 1, "start a channel's controller",
         "Builds the style and the factory values, creates the scheme files, applies scheme 0 "
         "and starts the scheduler thread. A false init exits 3 in a script.\n  init; init 2",
         cmdInit},
        {"uinit", "uinit [channel]", 0, 1, "stop a channel's controller", "  uinit 1", cmdUinit},
        {"channel", "channel [n]", 0, 1, "show or select the channel later commands address",
         "  channel 2", cmdChannel},
        {"status", "status", 0, 0, "show the device, the root, the clock and every channel", "",
         cmdStatus},
        {"list", "list [filter]", 0, 1,
         "every key: id, ISP command, handler, type, range or menu, default, scheme values",
         "Like v4l2-ctl -L. The range or menu comes from the dynamic style, else from the ISP's "
         "profile; value= is the current scheme's, schemes= every user scheme's (* marks the "
         "current one). The filter keeps names that hold it.\n  list\n  list shutter\n"
         "  list --json",
         cmdList},
        {"get", "get <key>[,<key>...] ...", 1, kAnyCount,
         "read keys from the current scheme (-q: the bare values)",
         "Keys by table name (KEY_BRIGHTNESS), short name (brightness, any case) or id. Like "
         "v4l2-ctl -C.\n  get brightness\n  get -q brightness,contrast\n  get --json 34",
         cmdGet},
        {"set", "set <key>=<value>[,...] [nocache]", 1, kAnyCount,
         "apply values (set <key> <value> also works), cached unless nocache",
         "Like v4l2-ctl -c. A value is a number or a menu entry's label. Values outside the "
         "key's range or menu and ids outside the table are warnings, errors with --strict. The "
         "first key the library refuses ends the command (exit 3 in a script).\n"
         "  set brightness=70,contrast=40\n  set KEY_WDR_MODE auto\n  set 34 70 nocache",
         cmdSet},
        {"restore", "restore <key>", 1, 1, "send the current scheme's value again", "", cmdRestore},
        {"setp", "setp <pairtext> [nocache]", 1, 2, "apply a pair text such as (34,50)(2337,128)",
         "The host's text protocol. Groups that are not (key,value) with two numbers are "
         "warnings (errors with --strict): the library reads them with the previous value.\n"
         "  setp (34,61)(2337,99)",
         cmdSetText},
        {"getp", "getp <listtext>", 1, 1, "read keys by a list text such as (34,2337)",
         "  getp (34,2337)", cmdGetText},
        {"export", "export", 0, 0, "the whole current scheme as a pair text", "", cmdExport},
        {"range", "range [key]", 0, 1,
         "a key's default and permitted values; without a key, every command the ISP lists",
         "The host's range query answers only for the shutter limits, the iris position and the "
         "near focus limit; for other commands the ISP's own answer is shown and marked so.\n"
         "  range max_shutter\n  range brightness\n  range",
         cmdRange},
        {"scheme", "scheme [n|factory]", 0, 1, "show or switch the current scheme", "  scheme 1",
         cmdScheme},
        {"mode", "mode [0|1]", 0, 1, "show or set whether the scheduler switches schemes", "",
         cmdMode},
        {"flush", "flush", 0, 0, "save the current scheme to its file",
         "Checks the scheme's time window first (505, 506, 507), then checks that the file holds "
         "the scheme: a full or read-only disk makes the save fail (exit 3).",
         cmdFlush},
        {"reload", "reload", 0, 0, "go back to the current scheme's file", "", cmdReload},
        {"reset", "reset", 0, 0, "back to factory values (files recreated)", "", cmdReset},
        {"table", "table [n|factory]", 0, 1, "print a scheme's keys and values", "", cmdTable},
        {"schedule", "schedule", 0, 0,
         "each scheme's window, the clock, day/night and the rule that chose the scheme",
         "A window is read by position (start hour and minute, end hour and minute); the first "
         "window that holds the clock wins, and one whose start is not before its end never "
         "matches.\n  set KEY_SCHEME_START_HOUR=8,KEY_SCHEME_END_HOUR=18; clock 08:30; schedule",
         cmdSchedule},
        {"clock", "clock [hh:mm|real]", 0, 1, "show or fix the device clock", "  clock 07:59",
         cmdClock},
        {"daynight", "daynight [day|night]", 0, 1,
         "show or set the day/night state the ISP reports", "", cmdDayNight},
        {"run", "run <seconds>", 1, 1, "let the scheduler threads run for simulated seconds",
         "One simulated second lasts 5 ms.\n  run 30", cmdRun},
        {"tick", "tick [n]", 0, 1, "run n scheduler passes on this thread", "", cmdTick},
        {"zoom", "zoom [in|out|position]", 0, 1, "show the zoom position and ratio, or move it",
         "Under the lens lock the library answers done and sends nothing: the command says so.",
         cmdZoom},
        {"focus", "focus [far|near|position]", 0, 1, "show the focus position, or move it", "",
         cmdFocus},
        {"iris", "iris [up|down|code]", 0, 1, "show the aperture code, or open, close or set it",
         "", cmdIris},
        {"shutter", "shutter [up|down|index]", 0, 1,
         "the maximum shutter's position in the ISP's list", "", cmdShutter},
        {"light", "light [ir|white] [0|1]", 0, 2, "show or switch a light (one at a time)", "",
         cmdLight},
        {"lighttype", "lighttype <n>", 1, 1, "choose the light type (0 to 3)", "", cmdLightType},
        {"lenslock", "lenslock [on|off]", 0, 1, "show or set the lens lock", "", cmdLensLock},
        {"version", "version", 0, 0, "the camera version the ISP reports", "", cmdVersion},
        {"isp", "isp [clear|summary]", 0, 1, "print the ISP calls since the last clear",
         "Each call is named by its command: cmd 168 (KEY_WHITE_SWITCH, key 170) is the "
         "command the table sends KEY_WHITE_SWITCH with. A status other than 0 is shown.",
         cmdIsp},
        {"video", "video [clear]", 0, 1, "print the video module's notifications", "", cmdVideo},
        {"style", "style [file]", 0, 1, "print the UI style, or write it to a file", "", cmdStyle},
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
        {"help", "help keys [filter] [--markdown]", 0, 3,
         "every key: id, ISP command, handler, type, range or menu, and what it sets",
         "The type, range and menu are those the channel's dynamic style gives (init it first): a "
         "device's own style decides them. The filter keeps names that hold it; --markdown "
         "prints the API reference's key page.\n  init; help keys\n  help keys wdr",
         cmdHelpKeys},
        {"help", "help [command]", 0, 1, "list the commands, or explain one", "  help set",
         cmdHelp},
        {"quit", "quit", 0, 0, "stop every channel and leave", "", cmdQuit},
    };
    return vecCommands;
}

std::string usageLine(const SimCommand& p_stCommand) {
    std::string strUsage = p_stCommand.szUsage;
    strUsage.resize(std::max(strUsage.size() + 1, kUsageWidth), ' ');
    return strUsage + p_stCommand.szSummary + "\n";
}

}  // namespace

const std::vector<SimCommand>& simCommands() {
    return table();
}

const SimCommand& findSimCommand(const std::string& p_strName) {
    std::vector<std::string> vecNear;
    for (const SimCommand& stCommand : table()) {
        if (p_strName == stCommand.szName) return stCommand;
        if (simfmt::editDistance(p_strName, stCommand.szName) <= kNearCommand)
            vecNear.push_back(stCommand.szName);
    }
    std::string strHint =
        vecNear.empty() ? "" : ", did you mean " + simfmt::joined(vecNear, " or ") + "?";
    throw CommandError("unknown command '" + p_strName + "' (help lists them" + strHint + ")");
}

Reply cmdHelp(SimCamera&, const SimArgs& p_vecArgs) {
    Json objCommands = Json::array();
    std::string strText;
    for (const SimCommand& stCommand : table()) {
        if (!p_vecArgs.empty() && p_vecArgs[0] != stCommand.szName) continue;
        objCommands.push_back({{"name", stCommand.szName},
                               {"usage", stCommand.szUsage},
                               {"summary", stCommand.szSummary},
                               {"help", stCommand.szHelp}});
        strText += usageLine(stCommand);
        if (!p_vecArgs.empty() && *stCommand.szHelp)
            strText += std::string(stCommand.szHelp) + "\n";
    }
    if (objCommands.empty()) findSimCommand(p_vecArgs[0]);  // names the nearest commands
    if (p_vecArgs.empty())
        strText +=
            "Any command also takes --json (its answer as one line of JSON) and -q (bare "
            "values). Keys: table name, short name (brightness) or id.\n";
    Reply stReply;
    stReply.objJson = {{"commands", objCommands}};
    stReply.strText = strText;
    return stReply;
}

Reply cmdQuit(SimCamera& p_objCamera, const SimArgs&) {
    p_objCamera.requestQuit();
    return Reply{};
}
