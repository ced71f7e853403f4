// SPDX-License-Identifier: Apache-2.0
#include "cli/docs/Docs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace simdocs {

namespace {

// A synopsis line must begin with this name to start a new synopsis entry.
constexpr const char* kProgram = "luxtune-sim";

bool indented(const std::string& p_strLine) {
    // Only a leading space counts as indentation; a tab does not.
    return !p_strLine.empty() && p_strLine[0] == ' ';
}

std::string trimmed(const std::string& p_strText) {
    // Trims spaces only, not tabs or newlines. A line that is empty or all spaces gives an empty
    // string.
    size_t nStart = p_strText.find_first_not_of(' ');
    if (nStart == std::string::npos) return std::string();
    return p_strText.substr(nStart, p_strText.find_last_not_of(' ') + 1 - nStart);
}

void appendText(std::string& p_strText, const std::string& p_strMore) {
    // Joins with one space, but only when both sides are non-empty. Blank lines therefore add
    // nothing to the texts they would extend.
    if (!p_strText.empty() && !p_strMore.empty()) p_strText += ' ';
    p_strText += p_strMore;
}

// "  -q, --quiet           bare values..." or "  --device NAME         choose...": the names and
// value before the first run of two blanks, the text after it.
UsageOption optionOf(const std::string& p_strLine) {
    std::string strBody = trimmed(p_strLine);
    size_t nGap = strBody.find("  ");
    UsageOption stOption;
    std::istringstream objHead(strBody.substr(0, nGap));
    std::string strWord;
    // Words starting with '-' are option names, with any trailing comma dropped. Any other word
    // before the gap is the value, and the last such word wins. For example, "-q, --quiet" gives
    // two names and no value, and "--device NAME" gives one name and the value NAME.
    while (objHead >> strWord) {
        if (strWord.back() == ',') strWord.pop_back();
        if (strWord[0] == '-') {
            stOption.vecNames.push_back(strWord);
        } else {
            stOption.strValue = strWord;
        }
    }
    // Without a two-blank gap the option has names only and no text.
    if (nGap != std::string::npos) stOption.strText = trimmed(strBody.substr(nGap));
    return stOption;
}

// "usage: luxtune-sim [options] serve [...]" and "       luxtune-sim passwd FILE USER": the
// words of a mode follow the program's name and its options.
void readSynopsisLine(const std::string& p_strLine, UsageText& p_stUsage) {
    std::string strLine = trimmed(p_strLine);
    if (strLine.rfind("usage:", 0) == 0) strLine = trimmed(strLine.substr(strlen("usage:")));
    // A line not starting with the program name continues the previous synopsis entry. When there
    // is none yet, the line is dropped.
    if (strLine.rfind(kProgram, 0) != 0) {
        if (!p_stUsage.vecSynopsis.empty()) appendText(p_stUsage.vecSynopsis.back(), strLine);
        return;
    }
    p_stUsage.vecSynopsis.push_back(strLine);
    std::istringstream objWords(strLine);
    std::string strWord;
    objWords >> strWord;
    // Skips the program name and any "[options]" words. The next word is a mode only if it is all
    // lowercase letters: "serve" and "passwd" qualify, but "[command]" or "FILE" do not.
    while (objWords >> strWord && strWord == "[options]") {
    }
    bool bMode = !strWord.empty() && std::all_of(strWord.begin(), strWord.end(),
                                                 [](char c) { return c >= 'a' && c <= 'z'; });
    if (bMode) p_stUsage.vecModes.push_back(strWord);
}

}  // namespace

UsageText readUsage(const std::string& p_strUsage) {
    // The part only moves forward: synopsis, then description, then options or exit status. An
    // "options:" line can follow the exit status and switch back to options.
    enum class Part { kSynopsis, kDescription, kOptions, kExit } ePart = Part::kSynopsis;
    UsageText stUsage;
    std::istringstream objLines(p_strUsage);
    std::string strLine;
    while (std::getline(objLines, strLine)) {
        if (strLine == "options:") {
            ePart = Part::kOptions;
        } else if (strLine.rfind("exit status:", 0) == 0) {
            ePart = Part::kExit;
            appendText(stUsage.strExitStatus, trimmed(strLine.substr(strlen("exit status:"))));
        } else if (ePart == Part::kSynopsis &&
                   (indented(strLine) || strLine.rfind("usage:", 0) == 0)) {
            readSynopsisLine(strLine, stUsage);
        } else if (ePart == Part::kOptions && strLine.rfind("  -", 0) == 0) {
            stUsage.vecOptions.push_back(optionOf(strLine));
        } else if (ePart == Part::kOptions && indented(strLine) && !stUsage.vecOptions.empty()) {
            appendText(stUsage.vecOptions.back().strText, trimmed(strLine));
        } else if (ePart == Part::kExit) {
            appendText(stUsage.strExitStatus, trimmed(strLine));
        } else {
            ePart = ePart == Part::kSynopsis ? Part::kDescription : ePart;
            appendText(stUsage.strDescription, trimmed(strLine));
        }
    }
    return stUsage;
}

std::optional<int> runGenerator(int argc, char** argv, const std::string& p_strDeviceTree) {
    // Only a single argument of exactly --man or --bash-completion is handled here. Anything else
    // returns no value and leaves the run to the caller.
    if (argc != 2) return std::nullopt;
    std::string strOption = argv[1];
    if (strOption != "--man" && strOption != "--bash-completion") return std::nullopt;
    DocFacts stFacts;
    std::error_code ec;
    // The error_code form of the iterator leaves the device list empty when <tree>/variants cannot
    // be read, instead of throwing.
    for (const fs::directory_entry& objEntry :
         fs::directory_iterator(fs::path(p_strDeviceTree) / "variants", ec))
        stFacts.vecDevices.push_back(objEntry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make the generated text the same
    // on every run.
    std::sort(stFacts.vecDevices.begin(), stFacts.vecDevices.end());
    std::string strText = strOption == "--man" ? manPage(stFacts) : bashCompletion(stFacts);
    fwrite(strText.data(), 1, strText.size(), stdout);
    // The exit code is 1 only when flushing standard output fails.
    return fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace simdocs
