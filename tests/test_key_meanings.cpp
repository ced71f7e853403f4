// SPDX-License-Identifier: Apache-2.0
// What each key means: the list in SensorKeyMeanings.h against the key-command table, and what
// the simulated camera's `help keys` makes of it (the API reference's key page is its
// --markdown answer).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SensorKeyMeanings.h"
#include "SensorKeys.h"
#include "SimProgram.h"

using nlohmann::json;
using testing::HasSubstr;

namespace {

// One entry of the meanings list: a key name and its one-line text.
struct Meaning {
    std::string strName;
    std::string strText;
};

// The meanings macro expands this once per entry, and #name turns the key identifier into its name
// string.
#define LUXTUNE_TEST_MEANING(name, text) {#name, text},
const std::vector<Meaning> kMeanings = {LUXTUNE_SENSOR_KEY_MEANINGS(LUXTUNE_TEST_MEANING)};
#undef LUXTUNE_TEST_MEANING

// Each key-table row passes six arguments; only the stringized name is kept.
#define LUXTUNE_TEST_KEY_NAME(name, id, cmd, handler, traits, partner) #name,
const std::vector<std::string> kTableNames = {LUXTUNE_SENSOR_KEYS(LUXTUNE_TEST_KEY_NAME)};
#undef LUXTUNE_TEST_KEY_NAME

TEST(KeyMeanings, CoverEveryKeyOfTheTableInItsOrder) {
    std::vector<std::string> vecNames;
    for (const Meaning& stMeaning : kMeanings)
        vecNames.push_back(stMeaning.strName);
    // The comparison covers order too, so a missing, extra or reordered meaning fails.
    EXPECT_EQ(vecNames, kTableNames);
}

// Each shows as written in a terminal, a Markdown table cell and the Doxygen reference.
TEST(KeyMeanings, AreOneShortLineWithoutMarkupCharacters) {
    for (const Meaning& stMeaning : kMeanings) {
        SCOPED_TRACE(stMeaning.strName);
        const std::string& strText = stMeaning.strText;
        ASSERT_FALSE(strText.empty());
        EXPECT_LE(strText.size(), 120u);
        // The cast to unsigned char keeps isupper and isdigit defined for bytes above 127.
        EXPECT_TRUE(isupper(static_cast<unsigned char>(strText[0])) ||
                    isdigit(static_cast<unsigned char>(strText[0])));
        EXPECT_NE(strText.back(), '.');
        // These characters would break a terminal line, a Markdown table cell or Doxygen text.
        EXPECT_EQ(strText.find_first_of("\n\r\t|<>\\@#%&*`"), std::string::npos);
    }
}

// The key names a text mentions.
std::vector<std::string> keyNamesIn(const std::string& p_strText) {
    // Matches whole identifiers starting KEY_ or IA_CMD_. The \b keeps it from matching inside a
    // longer word, so "XKEY_A" gives nothing and "see KEY_WDR_STRG" gives "KEY_WDR_STRG".
    static const std::regex s_objKeyName(R"(\b(KEY_[A-Z0-9_]+|IA_CMD_[A-Z0-9_]+)\b)");
    std::vector<std::string> vecNames;
    for (auto it = std::sregex_iterator(p_strText.begin(), p_strText.end(), s_objKeyName);
         it != std::sregex_iterator(); ++it)
        vecNames.push_back(it->str());
    return vecNames;
}

TEST(KeyMeanings, NameOnlyKeysOfTheTable) {
    for (const Meaning& stMeaning : kMeanings) {
        // findSensorKeyByName answers nullptr for a name not in the catalogue.
        for (const std::string& strName : keyNamesIn(stMeaning.strText))
            EXPECT_NE(findSensorKeyByName(strName.c_str()), nullptr)
                << stMeaning.strName << " names " << strName;
    }
}

using SimRun = simprogram::Run;

// The program on a temporary root of its own, quiet, without the caller's root or colours.
SimRun runSim(const std::string& p_strArgs) {
    // "-q" goes in front of the caller's arguments.
    return simprogram::run("-q " + p_strArgs);
}

std::string meaningOf(const std::string& p_strName) {
    for (const Meaning& stMeaning : kMeanings) {
        if (stMeaning.strName == p_strName) return stMeaning.strText;
    }
    // An unknown name gives an empty text.
    return "";
}

TEST(SimScriptHelpKeys, GivesEveryKeyItsMeaningAndTheLimitsOfTheRunningStyle) {
    SimRun stRun = runSim("-c 'init; help keys --json'");
    ASSERT_EQ(stRun.nExit, 0) << stRun.strOut;
    // The whole output must parse as one JSON document, or the test aborts with an exception.
    json objAnswer = json::parse(stRun.strOut);
    const json& objResult = objAnswer.at("result");
    EXPECT_TRUE(objResult.at("running").get<bool>());
    EXPECT_EQ(objResult.at("device"), "bullet");
    const json& objKeys = objResult.at("keys");
    // Keys come in catalogue order, so entry i is compared with getSensorKeyInfo(i).
    ASSERT_EQ(objKeys.size(), getSensorKeyCount());
    for (size_t i = 0; i < objKeys.size(); ++i) {
        const SensorKeyInfo& stInfo = *getSensorKeyInfo(static_cast<u32>(i));
        EXPECT_EQ(objKeys[i].at("name"), stInfo.szName);
        EXPECT_EQ(objKeys[i].at("id"), stInfo.nKey);
        EXPECT_EQ(objKeys[i].at("command"), stInfo.nCmd);
        EXPECT_EQ(objKeys[i].at("meaning"), meaningOf(stInfo.szName));
    }
    // From the bullet's dynamic style: a range, a menu, an action and a hidden slot.
    auto keyNamed = [&](const char* p_szName) {
        // A name not found gives a null json, and at() on it then throws, which fails the test.
        for (const json& objKey : objKeys) {
            if (objKey.at("name") == p_szName) return objKey;
        }
        return json();
    };
    EXPECT_EQ(keyNamed("KEY_BRIGHTNESS").at("values"), "0 to 100");
    EXPECT_EQ(keyNamed("KEY_WDR_MODE").at("type"), "menu");
    EXPECT_EQ(keyNamed("KEY_WDR_MODE").at("values"), "0: Off, 1: On, 2: Auto");
    EXPECT_EQ(keyNamed("KEY_IRIS_UP").at("type"), "action");
    EXPECT_EQ(keyNamed("KEY_EMPTY3").at("type"), "hidden");
}

TEST(SimScriptHelpKeys, MarkdownIsTheReferencePageWithOneRowPerKey) {
    SimRun stRun = runSim("-c 'init; help keys --markdown'");
    ASSERT_EQ(stRun.nExit, 0) << stRun.strOut;
    // rfind with position 0 checks that the output starts with the page heading.
    EXPECT_EQ(stRun.strOut.rfind("# Keys {#keys}\n", 0), 0u) << stRun.strOut.substr(0, 200);
    EXPECT_THAT(stRun.strOut, HasSubstr("device bullet"));
    std::istringstream objLines(stRun.strOut);
    std::vector<std::string> vecRows;
    for (std::string strLine; std::getline(objLines, strLine);) {
        // Key rows begin "| #" because the name carries a leading '#'; header and separator lines
        // do not.
        if (strLine.rfind("| #", 0) == 0) vecRows.push_back(strLine);
    }
    ASSERT_EQ(vecRows.size(), kTableNames.size());
    for (size_t i = 0; i < vecRows.size(); ++i)
        EXPECT_EQ(vecRows[i].rfind("| #" + kTableNames[i] + " | ", 0), 0u) << vecRows[i];
    // Columns are name, id, command, handler, type, values and meaning. KEY_IRIS_UP has id 17 but
    // sends 83, and an action has an empty values cell.
    EXPECT_EQ(vecRows[1], "| #KEY_BRIGHTNESS | 34 | 34 | doIaCmd | range | 0 to 100 | " +
                              meaningOf("KEY_BRIGHTNESS") + " |");
    EXPECT_THAT(stRun.strOut, HasSubstr("| #KEY_IRIS_UP | 17 | 83 | doIaCmd_User | action |  | "));
}

// Like any command that reads the device, it starts the channel itself.
TEST(SimScriptHelpKeys, AloneStartsTheChannelAndSaysWhereTheLimitsComeFrom) {
    // There is no init here, yet the output names the device's dynamic style. The word "wdr" keeps
    // KEY_WDR_STRG and leaves KEY_BRIGHTNESS out.
    SimRun stRun = runSim("help keys wdr");
    ASSERT_EQ(stRun.nExit, 0) << stRun.strOut;
    EXPECT_THAT(stRun.strOut, HasSubstr("dynamic style of device bullet gives channel 1"));
    EXPECT_THAT(stRun.strOut, HasSubstr("(KEY_WDR_STRG)"));
    EXPECT_THAT(stRun.strOut, HasSubstr(meaningOf("KEY_WDR_STRG")));
    EXPECT_THAT(stRun.strOut, testing::Not(HasSubstr("KEY_BRIGHTNESS")));
}

// keys is one help topic: other help is unchanged.
TEST(SimScriptHelpKeys, OtherHelpIsUnchangedAndBadWordsAreUsageErrors) {
    const struct {
        const char* szArgs;
        int nExit;
        const char* szHolds;
    } kCases[] = {
        {"help", 0, "  keys "},          {"help set", 0, "set <key>=<value>"},
        {"help keys frobnicate", 1, ""}, {"help keys wdr --markdown more", 1, ""},
        {"help set more", 1, ""},        {"help frobnicate", 1, ""},
    };
    for (const auto& stCase : kCases) {
        SimRun stRun = runSim(stCase.szArgs);
        EXPECT_EQ(stRun.nExit, stCase.nExit) << stCase.szArgs << "\n" << stRun.strOut;
        EXPECT_THAT(stRun.strOut, HasSubstr(stCase.szHolds)) << stCase.szArgs;
    }
}

}  // namespace
