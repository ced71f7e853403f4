// SPDX-License-Identifier: Apache-2.0
// What Tab completes at the simulated camera's prompt, from the line up to the cursor: which
// words are candidates where (commands, keys in a list, labels after "=", flags, nothing after
// a comment), how much of the word is replaced, and what follows the one candidate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Completion.h"

using simcomplete::Argument;

namespace {

// A few commands with the usage lines of the real table, and keys with menus.
simcomplete::Vocabulary vocabulary() {
    simcomplete::Vocabulary stVocabulary;
    // Each row pairs a command name with its usage line, and describeCommand works out from the
    // usage alone what the command's arguments are; "scheme [n|factory]" therefore offers
    // "factory" but not "n", and "setp <pairtext>" offers nothing.
    const char* const kCommands[][2] = {
        {"device", "device [name]"},
        {"get", "get <key>[,<key>...] ..."},
        {"set", "set <key>=<value>[,...] [nocache]"},
        {"setp", "setp <pairtext> [nocache]"},
        {"restore", "restore <key>"},
        {"schedule", "schedule"},
        {"scheme", "scheme [n|factory]"},
        {"status", "status"},
        {"help", "help [command|topic]"},
        {"switching", "switching [on|off]"},
    };
    for (const auto& szCommand : kCommands)
        stVocabulary.vecCommands.push_back(
            simcomplete::describeCommand(szCommand[0], szCommand[1]));
    stVocabulary.vecTopics = {"modes", "keys"};
    // The short names and the table names list the same four keys in the same order, so cases can
    // check that either spelling is offered; "get key_co" is expected to match "KEY_CONTRAST"
    // despite the lower case.
    stVocabulary.vecShortNames = {"brightness", "contrast", "wdr_mode", "max_shutter"};
    stVocabulary.vecTableNames = {"KEY_BRIGHTNESS", "KEY_CONTRAST", "KEY_WDR_MODE",
                                  "KEY_MAX_SHUTTER"};
    // Menus exist for wdr_mode under both spellings and for max_shutter under its short name only;
    // every other key gets an empty list, which makes "set contrast=" offer nothing.
    stVocabulary.fnLabels = [](const std::string& p_strKey) {
        if (p_strKey == "wdr_mode" || p_strKey == "KEY_WDR_MODE")
            return std::vector<std::string>{"Off", "On", "Auto"};
        // These labels hold a space and a comma, so the cases expect them offered in labelWord
        // form, e.g. "Autolimitfar".
        if (p_strKey == "max_shutter")
            return std::vector<std::string>{"1/100 s", "Auto limit, far"};
        return std::vector<std::string>{};
    };
    // The device names come from a function rather than a list; "device d" is expected to pick
    // "dome" from them.
    stVocabulary.fnDevices = [] { return std::vector<std::string>{"bullet", "dome", "lpr"}; };
    return stVocabulary;
}

// Joins with single spaces, so an empty vector gives "" and a whole candidate list compares as one
// string.
std::string joined(const std::vector<std::string>& p_vecWords) {
    std::string strText;
    for (const std::string& strWord : p_vecWords)
        strText += (strText.empty() ? "" : " ") + strWord;
    return strText;
}

}  // namespace

TEST(SimCompletion, CandidatesFollowWhereTheCursorStands) {
    // Expected matches are sorted and space-joined, e.g. "Auto Off On" although the menu is "Off
    // On Auto"; the replacement of a single candidate ends in a space, or in "=" for a key of set,
    // while several candidates share only their common beginning, e.g. "sche" or the typed "o".
    const struct {
        const char* szBefore;
        const char* szMatches;
        const char* szReplacement;  // of the word (or the part after "," or "=")
    } cases[] = {
        {"sta", "status", "status "},
        {"sch", "schedule scheme", "sche"},
        {"se", "set setp", "set"},
        {"get br", "brightness", "brightness "},
        {"get KEY_BR", "KEY_BRIGHTNESS", "KEY_BRIGHTNESS "},
        {"get key_co", "KEY_CONTRAST", "KEY_CONTRAST "},
        {"get k", "KEY_BRIGHTNESS KEY_CONTRAST KEY_MAX_SHUTTER KEY_WDR_MODE", "KEY_"},
        {"get brightness,co", "contrast", "contrast "},
        {"get --json brightness co", "contrast", "contrast "},
        {"set br", "brightness", "brightness="},
        {"set wdr_mode=", "Auto Off On", ""},
        {"set wdr_mode=au", "Auto", "Auto "},
        {"set brightness=70,KEY_WDR_MODE=of", "Off", "Off "},
        {"set wdr_mode o", "Off On", "o"},
        {"set -q wdr_mode au", "Auto", "Auto "},
        {"set max_shutter=a", "Autolimitfar", "Autolimitfar "},
        {"restore co", "contrast", "contrast "},
        {"help sched", "schedule", "schedule "},
        {"help mo", "modes", "modes "},
        {"help s", "schedule scheme set setp status switching", "s"},
        {"switching o", "off on", "o"},
        {"switching of", "off", "off "},
        {"scheme f", "factory", "factory "},
        {"device d", "dome", "dome "},
        {"get --j", "--json", "--json "},
        {"status; get co", "contrast", "contrast "},
        {"schedule ;get co", "contrast", "contrast "},
    };
    // One vocabulary is built and reused for every case.
    simcomplete::Vocabulary stVocabulary = vocabulary();
    for (const auto& c : cases) {
        simcomplete::Completion stCompletion = simcomplete::complete(c.szBefore, stVocabulary);
        std::string strBefore = c.szBefore;
        // The input line is streamed into each failure message so a failing case names itself.
        EXPECT_EQ(c.szMatches, joined(stCompletion.vecMatches)) << strBefore;
        EXPECT_EQ(c.szReplacement, stCompletion.strReplacement) << strBefore;
        // nStart marks where the replaced word begins; the piece from there must be the bare word,
        // holding no space, comma, "=" or ";", so in "get brightness,co" the word starts after the
        // comma.
        std::string strPiece = strBefore.substr(stCompletion.nStart);
        EXPECT_TRUE(strBefore.size() - strPiece.size() == stCompletion.nStart &&
                    strPiece.find_first_of(" ,=;") == std::string::npos)
            << strBefore << ": the word completed is '" << strPiece << "'";
    }
}

// Each line must yield no candidates at all; the notes beside the lines give the reason for each,
// and "xyz" begins no command.
TEST(SimCompletion, NothingIsOfferedWhereNoWordFits) {
    const char* const kLines[] = {
        "nosuch br",              // an unknown command
        "status br",              // a command without arguments
        "restore brightness co",  // a command of one key, past it
        "get 3",                  // an id
        "scheme 2",               // a number stands for itself
        "switching on o",         // a choice is the first argument only
        "get bri # get co",       // a comment
        "set contrast=",          // a key without a menu
        "get brightness=",        // get assigns nothing
        "xyz",
    };
    simcomplete::Vocabulary stVocabulary = vocabulary();
    // Only the matches are checked here, not the replacement.
    for (const char* szLine : kLines)
        EXPECT_EQ("", joined(simcomplete::complete(szLine, stVocabulary).vecMatches)) << szLine;
}

// The cases show how usage lines map to argument kinds: "<key>" or "[key]" means one key,
// "[command|topic]" commands, "[name]" devices, and bracketed alternatives become choices made of
// their literal words only, dropping placeholders such as "n" and "hh:mm".
TEST(SimCompletion, UsageLinesTellWhatACommandsArgumentsAre) {
    const struct {
        const char* szName;
        const char* szUsage;
        Argument eArgument;
        bool bAssigns;
        // Defaults to "", so rows without a fifth value expect no choices.
        const char* szChoices = "";
    } cases[] = {
        {"get", "get <key>[,<key>...] ...", Argument::kKeys, false},
        {"set", "set <key>=<value>[,...] [nocache]", Argument::kKeys, true},
        {"restore", "restore <key>", Argument::kKey, false},
        {"range", "range [key]", Argument::kKey, false},
        {"list", "list [filter]", Argument::kKey, false},
        {"fail", "fail <cmd> [option] <status>", Argument::kKey, false},
        {"help", "help [command|topic]", Argument::kCommand, false},
        {"device", "device [name]", Argument::kDevice, false},
        {"flush", "flush", Argument::kNothing, false},
        // Choices: the literal words, never what stands for a value.
        {"scheme", "scheme [n|factory]", Argument::kChoice, false, "factory"},
        {"isp", "isp [clear|summary|mark] [--since N]", Argument::kChoice, false,
         "clear summary mark"},
        {"faults", "faults [clear]", Argument::kChoice, false, "clear"},
        {"clock", "clock [hh:mm|real]", Argument::kChoice, false, "real"},
        {"channel", "channel [n]", Argument::kNothing, false},
        {"style", "style [file]", Argument::kNothing, false},
        {"setp", "setp <pairtext> [nocache]", Argument::kNothing, false},
        {"powercut", "powercut [<n> [outcome]|off]", Argument::kNothing, false},
    };
    for (const auto& c : cases) {
        simcomplete::CommandWords stWords = simcomplete::describeCommand(c.szName, c.szUsage);
        EXPECT_EQ(c.eArgument, stWords.eArgument) << c.szUsage;
        // Only the "<key>=<value>" usage sets bAssigns, which is what lets "set br" complete to
        // "brightness=".
        EXPECT_EQ(c.bAssigns, stWords.bAssigns) << c.szUsage;
        EXPECT_EQ(c.szChoices, joined(stWords.vecChoices)) << c.szUsage;
    }
}

TEST(SimCompletion, MenuLabelsBecomeWordsTheValueParserReadsBack) {
    // labelWord drops spaces, commas, ";", "=", "#" and tabs, so a label becomes one word the
    // line's separators cannot split; the slash in "1/100 s" stays.
    EXPECT_EQ("Autolimitfar", simcomplete::labelWord("Auto limit, far"));
    EXPECT_EQ("1/100s", simcomplete::labelWord("1/100 s"));
    EXPECT_EQ("ab", simcomplete::labelWord("a;=#\tb"));
}
