// SPDX-License-Identifier: Apache-2.0
#include "cli/Completion.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace simcomplete {

namespace {

// The flags any command takes, wherever they stand.
const std::vector<std::string> kFlags = {"--json", "--quiet", "-q"};

// The cast keeps tolower defined for bytes above 127 where char is signed.
char lower(char c) {
    return static_cast<char>(tolower(static_cast<unsigned char>(c)));
}

// Case-blind prefix test: beginsWith("Brightness", "bri") is true, and a start longer than the
// text is false.
bool beginsWith(const std::string& p_strText, const std::string& p_strStart) {
    if (p_strStart.size() > p_strText.size()) return false;
    for (size_t i = 0; i < p_strStart.size(); ++i) {
        if (lower(p_strText[i]) != lower(p_strStart[i])) return false;
    }
    return true;
}

// Exact spelling only, so "--JSON" does not count as a flag here.
bool isFlag(const std::string& p_strWord) {
    return std::find(kFlags.begin(), kFlags.end(), p_strWord) != kFlags.end();
}

std::vector<std::string> wordsOf(const std::string& p_strText) {
    std::istringstream objWords(p_strText);
    std::vector<std::string> vecWords;
    std::string strWord;
    while (objWords >> strWord)
        vecWords.push_back(strWord);
    return vecWords;
}

// The line up to the cursor as the command it belongs to: its words before the one being
// typed (flags left out) and where that one starts.
struct Position {
    // The command's name and the words after it; flags are dropped everywhere except the first
    // place.
    std::vector<std::string> vecBefore;
    // The offset of the word being typed within the whole line, not within its command.
    size_t nWordStart = 0;
    // Empty when the cursor follows a space.
    std::string strWord;
};

// Only the text after the last ';' counts. For "get x; set brightness,co" the command starts after
// the ';', vecBefore is [set], strWord is "brightness,co" and nWordStart is that word's offset in
// the whole line.
Position positionOf(const std::string& p_strBefore) {
    size_t nCommandStart = p_strBefore.rfind(';');
    nCommandStart = nCommandStart == std::string::npos ? 0 : nCommandStart + 1;
    size_t nWordStart = p_strBefore.size();
    while (nWordStart > nCommandStart &&
           !isspace(static_cast<unsigned char>(p_strBefore[nWordStart - 1])))
        --nWordStart;
    Position stPosition;
    for (std::string& strWord :
         wordsOf(p_strBefore.substr(nCommandStart, nWordStart - nCommandStart))) {
        // Dropping later flags keeps "set --json br" completing the first argument, because bFirst
        // counts the words in vecBefore.
        if (stPosition.vecBefore.empty() || !isFlag(strWord))
            stPosition.vecBefore.push_back(std::move(strWord));
    }
    stPosition.nWordStart = nWordStart;
    stPosition.strWord = p_strBefore.substr(nWordStart);
    return stPosition;
}

// Table names are offered once the word looks like one: it starts upper case, or with "key_"
// (or a beginning of it) in any case.
bool wantsTableNames(const std::string& p_strPiece) {
    // An empty piece offers no table names. "K", "ke" and "key_w" qualify; "kx" does not.
    if (p_strPiece.empty()) return false;
    return isupper(static_cast<unsigned char>(p_strPiece[0])) || beginsWith("key_", p_strPiece) ||
           beginsWith(p_strPiece, "key_");
}

struct Candidates {
    // An offset in the whole line, like Position::nWordStart.
    size_t nStart = 0;  // where the piece they complete starts
    std::vector<std::string> vecWords;
    // Appended only when a single match remains.
    std::string strAfter = " ";  // what follows the one candidate
};

const CommandWords* commandNamed(const Vocabulary& p_stVocabulary, const std::string& p_strName) {
    for (const CommandWords& stCommand : p_stVocabulary.vecCommands) {
        if (stCommand.strName == p_strName) return &stCommand;
    }
    return nullptr;
}

// Nothing comes back without a label source or a key. Each label is turned into a typable word,
// and any that end up empty are dropped.
std::vector<std::string> labelsOf(const Vocabulary& p_stVocabulary, const std::string& p_strKey) {
    std::vector<std::string> vecWords;
    if (!p_stVocabulary.fnLabels || p_strKey.empty()) return vecWords;
    for (const std::string& strLabel : p_stVocabulary.fnLabels(p_strKey)) {
        std::string strWord = labelWord(strLabel);
        if (!strWord.empty()) vecWords.push_back(strWord);
    }
    return vecWords;
}

// Keys within a word of keys ("brightness,con"), or labels after "=" ("wdr_mode=au").
Candidates keysOrLabels(const Position& p_stAt, const CommandWords& p_stCommand,
                        const Vocabulary& p_stVocabulary) {
    Candidates stCandidates;
    const std::string& strWord = p_stAt.strWord;
    // The piece being completed starts after the last ',' or '=' of the word, or at its start when
    // there is neither.
    size_t nPiece = strWord.find_last_of(",=");
    nPiece = nPiece == std::string::npos ? 0 : nPiece + 1;
    stCandidates.nStart = p_stAt.nWordStart + nPiece;
    // After '=' the candidates are the labels of the key before it. In "a=1,wdr_mode=au" the '='
    // at 12 makes nPiece 13, the ',' at 3 makes nKey 4, and the key read is "wdr_mode".
    if (nPiece > 0 && strWord[nPiece - 1] == '=') {
        // Commands that do not assign offer nothing after '='.
        if (!p_stCommand.bAssigns) return stCandidates;
        size_t nKey = strWord.find_last_of(',', nPiece - 1);
        nKey = nKey == std::string::npos ? 0 : nKey + 1;
        stCandidates.vecWords = labelsOf(p_stVocabulary, strWord.substr(nKey, nPiece - 1 - nKey));
        return stCandidates;
    }
    // "set <key> <value>": the value of the key before.
    const std::vector<std::string>& vecArgs = p_stAt.vecBefore;
    // Applies only to the second argument of an assigning command whose first argument is a plain
    // key.
    if (p_stCommand.bAssigns && nPiece == 0 && vecArgs.size() == 2 &&
        vecArgs[1].find_first_of(",=") == std::string::npos) {
        stCandidates.vecWords = labelsOf(p_stVocabulary, vecArgs[1]);
        return stCandidates;
    }
    std::string strPiece = strWord.substr(nPiece);
    // A piece starting with a digit is taken as a number or an id and gets no candidates.
    if (!strPiece.empty() && isdigit(static_cast<unsigned char>(strPiece[0]))) return stCandidates;
    stCandidates.vecWords = p_stVocabulary.vecShortNames;
    // Short names are always offered; table names only once the piece looks like one.
    if (wantsTableNames(strPiece))
        stCandidates.vecWords.insert(stCandidates.vecWords.end(),
                                     p_stVocabulary.vecTableNames.begin(),
                                     p_stVocabulary.vecTableNames.end());
    // A sole key of an assigning command is followed by "=" so its value can be typed at once.
    if (p_stCommand.bAssigns) stCandidates.strAfter = "=";
    return stCandidates;
}

Candidates candidatesAt(const Position& p_stAt, const Vocabulary& p_stVocabulary) {
    Candidates stCandidates;
    stCandidates.nStart = p_stAt.nWordStart;
    // The first word of a command: every command name.
    if (p_stAt.vecBefore.empty()) {
        for (const CommandWords& stCommand : p_stVocabulary.vecCommands)
            stCandidates.vecWords.push_back(stCommand.strName);
        return stCandidates;
    }
    // A word starting with '-' is offered the flags, whatever the command.
    if (!p_stAt.strWord.empty() && p_stAt.strWord[0] == '-') {
        stCandidates.vecWords = kFlags;
        return stCandidates;
    }
    const CommandWords* pCommand = commandNamed(p_stVocabulary, p_stAt.vecBefore[0]);
    // An unknown command name completes nothing.
    if (!pCommand) return stCandidates;
    // Whether the word being typed is the command's first argument.
    bool bFirst = p_stAt.vecBefore.size() == 1;
    switch (pCommand->eArgument) {
        case Argument::kCommand:
            if (!bFirst) break;
            // help's first argument: the command names, found by completing as if at the start of
            // a command, plus the topics.
            stCandidates =
                candidatesAt(Position{{}, p_stAt.nWordStart, p_stAt.strWord}, p_stVocabulary);
            stCandidates.vecWords.insert(stCandidates.vecWords.end(),
                                         p_stVocabulary.vecTopics.begin(),
                                         p_stVocabulary.vecTopics.end());
            break;
        case Argument::kChoice:
            if (bFirst) stCandidates.vecWords = pCommand->vecChoices;
            break;
        case Argument::kDevice:
            if (bFirst && p_stVocabulary.fnDevices)
                stCandidates.vecWords = p_stVocabulary.fnDevices();
            break;
        case Argument::kKey:
            // A single key: only the first argument completes.
            if (bFirst) return keysOrLabels(p_stAt, *pCommand, p_stVocabulary);
            break;
        case Argument::kKeys:
            // Keys in every argument position.
            return keysOrLabels(p_stAt, *pCommand, p_stVocabulary);
        case Argument::kNothing:
            break;
    }
    return stCandidates;
}

// The literal words of a usage word such as "[on|off]", "[clear]" or "[clear|summary|mark]";
// never the names that stand for a value ("[n|factory]" gives factory, "[key]" nothing).
std::vector<std::string> choicesOf(const std::string& p_strUsageWord) {
    static const std::vector<std::string> kPlaceholders = {
        "n",      "ch",   "s",   "name",  "key",  "command", "topic",
        "filter", "file", "cmd", "value", "path", "channel", "seconds"};
    std::vector<std::string> vecChoices;
    bool bListed = p_strUsageWord.find('|') != std::string::npos;
    if (p_strUsageWord.size() < 3 || (p_strUsageWord.front() != '[' && !bListed) ||
        std::string("[<").find(p_strUsageWord.front()) == std::string::npos)
        return vecChoices;
    // Drops the first and last characters, the brackets.
    std::string strInner = p_strUsageWord.substr(1, p_strUsageWord.size() - 2);
    std::istringstream objAlternatives(strInner);
    for (std::string strWord; std::getline(objAlternatives, strWord, '|');) {
        bool bLiteral = !strWord.empty() && strWord.find_first_not_of(
                                                "abcdefghijklmnopqrstuvwxyz-") == std::string::npos;
        if (bLiteral &&
            std::find(kPlaceholders.begin(), kPlaceholders.end(), strWord) == kPlaceholders.end())
            vecChoices.push_back(strWord);
    }
    return vecChoices;
}

// The longest beginning every word shares, compared without case, spelt as the first.
std::string sharedBeginning(const std::vector<std::string>& p_vecWords) {
    // Needs at least one word; complete calls it only with two or more. "Contrast" and "contour"
    // share "Cont".
    std::string strShared = p_vecWords.front();
    for (const std::string& strWord : p_vecWords) {
        size_t n = 0;
        while (n < strShared.size() && n < strWord.size() &&
               lower(strShared[n]) == lower(strWord[n]))
            ++n;
        strShared.resize(n);
    }
    return strShared;
}

}  // namespace

CommandWords describeCommand(const std::string& p_strName, const std::string& p_strUsage) {
    CommandWords stCommand;
    stCommand.strName = p_strName;
    std::vector<std::string> vecWords = wordsOf(p_strUsage);
    // The first word after the command's name in its usage decides how its arguments complete; it
    // is empty when there is none.
    const std::string strFirst = vecWords.size() < 2 ? std::string() : vecWords[1];
    // A command assigns when that word starts with "<key>=", as in a usage such as "set
    // <key>=<value>".
    stCommand.bAssigns = strFirst.rfind("<key>=", 0) == 0;
    // device is recognised by its name, not by its usage.
    if (p_strName == "device") {
        stCommand.eArgument = Argument::kDevice;
    } else if (strFirst == "[command]" || strFirst == "[command|topic]") {
        stCommand.eArgument = Argument::kCommand;
    } else if (std::vector<std::string> vecChoices = choicesOf(strFirst); !vecChoices.empty()) {
        stCommand.eArgument = Argument::kChoice;
        stCommand.vecChoices = std::move(vecChoices);
    } else {
        // A usage with "..." anywhere makes every argument a key; otherwise only the first one is.
        for (const char* szKeyWord : {"<key>", "[key]", "[filter]", "<cmd>"}) {
            if (strFirst.rfind(szKeyWord, 0) != 0) continue;
            bool bEvery = p_strUsage.find("...") != std::string::npos;
            stCommand.eArgument = bEvery ? Argument::kKeys : Argument::kKey;
        }
    }
    return stCommand;
}

// Drops whitespace and ',', ';', '=' and '#', the characters that split words, keys and commands
// or start a comment, so "auto mode" becomes "automode".
std::string labelWord(const std::string& p_strLabel) {
    std::string strWord;
    for (char c : p_strLabel) {
        if (!isspace(static_cast<unsigned char>(c)) &&
            std::string(",;=#").find(c) == std::string::npos)
            strWord += c;
    }
    return strWord;
}

Completion complete(const std::string& p_strBefore, const Vocabulary& p_stVocabulary) {
    Completion stCompletion;
    stCompletion.nStart = p_strBefore.size();
    // Anything after a '#' is a comment: no matches, and nStart stays at the cursor.
    if (p_strBefore.find('#') != std::string::npos) return stCompletion;  // a comment
    Candidates stCandidates = candidatesAt(positionOf(p_strBefore), p_stVocabulary);
    std::string strPiece = p_strBefore.substr(stCandidates.nStart);
    stCompletion.nStart = stCandidates.nStart;
    for (const std::string& strWord : stCandidates.vecWords) {
        // A case-blind prefix match against the piece.
        if (beginsWith(strWord, strPiece)) stCompletion.vecMatches.push_back(strWord);
    }
    // Sorted and de-duplicated, since short names, table names, command names and topics can
    // repeat one another.
    std::sort(stCompletion.vecMatches.begin(), stCompletion.vecMatches.end());
    stCompletion.vecMatches.erase(
        std::unique(stCompletion.vecMatches.begin(), stCompletion.vecMatches.end()),
        stCompletion.vecMatches.end());
    // One match replaces the piece, followed by strAfter.
    if (stCompletion.vecMatches.size() == 1) {
        stCompletion.strReplacement = stCompletion.vecMatches[0] + stCandidates.strAfter;
    } else if (!stCompletion.vecMatches.empty()) {
        std::string strShared = sharedBeginning(stCompletion.vecMatches);
        stCompletion.strReplacement = strShared.size() > strPiece.size() ? strShared : strPiece;
    }
    return stCompletion;
}

}  // namespace simcomplete
