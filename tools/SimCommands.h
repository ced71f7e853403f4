// SPDX-License-Identifier: Apache-2.0
// The commands of the simulated camera's prompt. A command is one row of the table: it reads
// its words, calls an operation (SimOps.h) and renders the answer for people; the JSON form is
// the operation's record itself. Adding a command is adding a row and its handler; adding a
// subject to help (help <topic>) is adding a row to the help topics.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "SimResults.h"

class SimCamera;

using SimArgs = std::vector<std::string>;

// What a command answers.
struct Reply {
    std::string strText;                 // for people, each line ending in "\n"
    std::optional<std::string> optBare;  // the bare answer -q asks for (the text when unset)
    Json objJson;                        // the operation's record
    std::vector<std::string> vecWarnings;
    std::string strFailure;     // what the library refused or failed, with the status ("" if none)
    bool bSignalEnded = false;  // a signal ended what it followed (an interactive session goes on)
};

template <class Result>
Reply replyOf(const Result& p_stResult, std::string p_strText) {
    Reply stReply;
    stReply.objJson = p_stResult;
    stReply.strText = std::move(p_strText);
    return stReply;
}

// The reply of a command that acts: -q prints nothing for it, so a script sees only values.
template <class Result>
Reply actionOf(const Result& p_stResult, std::string p_strText) {
    Reply stReply = replyOf(p_stResult, std::move(p_strText));
    stReply.optBare = "";
    return stReply;
}

// What a command needs before it runs: nothing (it never touches the camera, so no working root
// is made for it), the working root, or the selected channel running: a channel that has not
// been started in the session is started first, as init would.
enum class Needs { kNothing, kRoot, kChannel };

struct SimCommand {
    const char* szName;
    const char* szUsage;
    size_t nMinArgs;
    size_t nMaxArgs;  // kAnyCount: no limit
    const char* szSummary;
    const char* szHelp;  // what help <command> adds: details and examples
    Reply (*pfnRun)(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
    Needs eNeeds = Needs::kRoot;
};
constexpr size_t kAnyCount = static_cast<size_t>(-1);

const std::vector<SimCommand>& simCommands();
// The command of that name or of an older name of it (mode for switching); a CommandError
// naming the nearest ones when there is none.
const SimCommand& findSimCommand(const std::string& p_strName);

// A subject help explains beside the commands: "help <name>" runs it.
struct HelpTopic {
    const char* szName;
    const char* szSummary;
    Reply (*pfnRun)(SimCamera& p_objCamera, const SimArgs& p_vecArgs);  // the words after its name
    Needs eNeeds;
};
const std::vector<HelpTopic>& helpTopics();
// What running the command with those words needs: help on a topic needs what the topic needs.
Needs needsOf(const SimCommand& p_stCommand, const SimArgs& p_vecArgs);

// What init answers, for people: also the note of a channel started on its own.
std::string initText(const InitReport& p_stInit);

// The handlers, by group (Cmd*.cpp).
Reply cmdDevice(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdInit(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdUinit(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdChannel(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdStatus(SimCamera& p_objCamera, const SimArgs& p_vecArgs);

Reply cmdList(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdGet(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdSet(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdRestore(SimCamera& p_objCamera, const SimArgs& p_vecArgs);

Reply cmdSetText(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdGetText(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdExport(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdRange(SimCamera& p_objCamera, const SimArgs& p_vecArgs);

Reply cmdScheme(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdSwitching(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdSelection(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdFlush(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdReload(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdReset(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdTable(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdSchedule(SimCamera& p_objCamera, const SimArgs& p_vecArgs);

Reply cmdClock(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdDayNight(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdRun(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdTick(SimCamera& p_objCamera, const SimArgs& p_vecArgs);

Reply cmdZoom(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdFocus(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdIris(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdShutter(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdLight(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdLightType(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdLensLock(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdVersion(SimCamera& p_objCamera, const SimArgs& p_vecArgs);

Reply cmdIsp(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdTrace(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdVideo(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdStyle(SimCamera& p_objCamera, const SimArgs& p_vecArgs);

Reply cmdFail(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdDisk(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdPowerCut(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdUnreadable(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdFaults(SimCamera& p_objCamera, const SimArgs& p_vecArgs);

Reply cmdHelp(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
// "help keys": the keys with their meanings; any other help is cmdHelp's (CmdHelpKeys.cpp).
Reply helpKeysTopic(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
Reply cmdQuit(SimCamera& p_objCamera, const SimArgs& p_vecArgs);
