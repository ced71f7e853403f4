// SPDX-License-Identifier: Apache-2.0
// What Tab offers at the prompt: command names first, then what the command's arguments are
// (key names, a key's menu labels after "=", device names, command names after help), and the
// flags every command takes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace simcomplete {

// What a command's arguments are, read from its name and usage line.
enum class Argument {
    kNothing,
    kKey,      // the first argument is a key ("restore <key>", "range [key]", "fail <cmd> ...")
    kKeys,     // every argument is keys ("get <key>[,<key>...] ...")
    kCommand,  // "help [command|topic]"
    kDevice,   // "device [name]"
    kChoice,   // "switching [on|off]": one of the words the usage lists
};

struct CommandWords {
    std::string strName;
    Argument eArgument = Argument::kNothing;
    bool bAssigns = false;                // "set <key>=<value>": a key's value follows it
    std::vector<std::string> vecChoices;  // kChoice: the words
};
CommandWords describeCommand(const std::string& p_strName, const std::string& p_strUsage);

struct Vocabulary {
    std::vector<CommandWords> vecCommands;
    std::vector<std::string> vecShortNames;  // "brightness"
    std::vector<std::string> vecTableNames;  // "KEY_BRIGHTNESS"
    std::vector<std::string> vecTopics;      // what help explains beside the commands
    // The menu labels of a key as typed (none when it has no menu or is unknown).
    std::function<std::vector<std::string>(const std::string&)> fnLabels;
    std::function<std::vector<std::string>()> fnDevices;
};

struct Completion {
    size_t nStart = 0;                    // where the word being completed starts
    std::vector<std::string> vecMatches;  // every candidate, sorted
    // What replaces the word: the one candidate with what follows it, else the longest
    // beginning the candidates share (no longer than the word when they share nothing more).
    std::string strReplacement;
};

// The completion of the last word of p_strBefore, the line up to the cursor.
Completion complete(const std::string& p_strBefore, const Vocabulary& p_stVocabulary);

// A menu label as one word that the value parser reads back as that label: blanks and the
// characters that separate words, assignments and commands left out.
std::string labelWord(const std::string& p_strLabel);

}  // namespace simcomplete
