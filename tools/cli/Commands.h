// SPDX-License-Identifier: Apache-2.0
// The commands of the simulated camera's prompt. A command is one row of the table: it reads
// its words, calls an operation (ops/Operations.h) and renders the answer for people; the JSON form
// is the operation's record itself. Adding a command is adding a row and its handler to its group's
// file; adding a subject to help (help <topic>) is adding a row to the help topics.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ops/Results.h"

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
// The command of that name or of an older name of it (mode for switching); a RequestError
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
// "selection <rule> (KEY_SCHEME_MODE <n> in scheme 0)": selection and schedule show it.
std::string selectionText(const std::string& p_strSelection, int p_nSchemeMode);

// The groups of commands, each defined beside its handlers (commands/*.cpp): a command is named
// only in its row, and the table lists the groups in this order.
std::vector<SimCommand> channelCommands();  // device and channels
std::vector<SimCommand> keyCommands();      // single keys
std::vector<SimCommand> textCommands();     // the text protocol and ranges
std::vector<SimCommand> schemeCommands();   // schemes
std::vector<SimCommand> timeCommands();     // the schedule, the clock, day/night, run and tick
std::vector<SimCommand> lensCommands();     // lens, shutter, lights and version
std::vector<SimCommand> traceCommands();    // ISP and video traces, the style
std::vector<SimCommand> faultCommands();    // injected faults
// "help keys": the keys with their meanings (commands/HelpKeys.cpp).
HelpTopic keysHelpTopic();
