// SPDX-License-Identifier: Apache-2.0
#include "cli/Prompt.h"

#include <fcntl.h>
#include <histedit.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "cli/Commands.h"
#include "cli/Completion.h"
#include "ops/KeyNames.h"
#include "ops/Limits.h"
#include "session/Camera.h"
#include "session/Interruption.h"
#include "session/Output.h"

namespace {

constexpr int kHistoryEntries = 1000;
// A larger history file is not ours to read at every start: it is left alone.
constexpr off_t kHistoryFileLimit = 1 << 20;
// How often a pending read looks whether a signal asked the session to end.
constexpr int kPollMillis = 100;
// Marks the prompt's colour sequences, which take no room on the screen.
constexpr char kPromptMark = '\1';
constexpr size_t kListGap = 2;
constexpr size_t kDefaultColumns = 80;

std::atomic<bool> g_bResized{false};

void onResize(int) {
    g_bResized.store(true);
}

// libedit reads and shows the terminal's characters through the locale the environment names;
// only this thread uses it, and only while libedit runs, so the library keeps the C locale.
class TerminalLocale {
  public:
    explicit TerminalLocale(locale_t p_objLocale)
        : m_objPrevious(p_objLocale ? uselocale(p_objLocale) : nullptr) {}
    ~TerminalLocale() {
        if (m_objPrevious) uselocale(m_objPrevious);
    }
    TerminalLocale(const TerminalLocale&) = delete;
    TerminalLocale& operator=(const TerminalLocale&) = delete;

  private:
    locale_t m_objPrevious;
};

// The prompt with each colour sequence between marks.
std::string markedPrompt(const std::string& p_strPrompt) {
    std::string strMarked;
    for (size_t i = 0; i < p_strPrompt.size(); ++i) {
        if (p_strPrompt[i] != '\033') {
            strMarked += p_strPrompt[i];
            continue;
        }
        size_t nEnd = p_strPrompt.find_first_of(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
        nEnd = nEnd == std::string::npos ? p_strPrompt.size() - 1 : nEnd;
        strMarked += kPromptMark + p_strPrompt.substr(i, nEnd + 1 - i) + kPromptMark;
        i = nEnd;
    }
    return strMarked;
}

simcomplete::Vocabulary vocabularyOf(SimCamera& p_objCamera) {
    simcomplete::Vocabulary stVocabulary;
    for (const SimCommand& stCommand : simCommands())
        stVocabulary.vecCommands.push_back(
            simcomplete::describeCommand(stCommand.szName, stCommand.szUsage));
    for (const HelpTopic& stTopic : helpTopics())
        stVocabulary.vecTopics.push_back(stTopic.szName);
    for (u32 i = 0; i < getSensorKeyCount(); ++i) {
        const SensorKeyInfo* pInfo = getSensorKeyInfo(i);
        stVocabulary.vecShortNames.push_back(simkeys::shortName(*pInfo));
        stVocabulary.vecTableNames.push_back(pInfo->szName);
    }
    stVocabulary.fnLabels = [&p_objCamera](const std::string& p_strKey) {
        std::vector<std::string> vecLabels;
        try {
            u32 nKey = simkeys::parseKey(p_strKey);
            Limits stLimits = limitsOf(nKey, p_objCamera.style(p_objCamera.channel()));
            for (const MenuEntry& stEntry : stLimits.entries)
                vecLabels.push_back(stEntry.label);
        } catch (const std::exception&) {
            // not a key: nothing to offer
        }
        return vecLabels;
    };
    stVocabulary.fnDevices = [&p_objCamera] { return p_objCamera.deviceNames(); };
    return stVocabulary;
}

size_t terminalColumns(int p_fd) {
    struct winsize stSize = {};
    return ioctl(p_fd, TIOCGWINSZ, &stSize) == 0 && stSize.ws_col > 0 ? stSize.ws_col
                                                                      : kDefaultColumns;
}

// The candidates in columns below the line being edited.
void listMatches(FILE* p_pOut, const std::vector<std::string>& p_vecMatches) {
    size_t nWidth = 0;
    for (const std::string& strMatch : p_vecMatches)
        nWidth = std::max(nWidth, strMatch.size() + kListGap);
    size_t nColumns = std::max<size_t>(1, terminalColumns(fileno(p_pOut)) / nWidth);
    size_t nRows = (p_vecMatches.size() + nColumns - 1) / nColumns;
    fputc('\n', p_pOut);
    for (size_t nRow = 0; nRow < nRows; ++nRow) {
        for (size_t nCol = 0; nCol < nColumns; ++nCol) {
            size_t nAt = nCol * nRows + nRow;
            if (nAt >= p_vecMatches.size()) break;
            bool bLast = nCol + 1 == nColumns || nAt + nRows >= p_vecMatches.size();
            fprintf(p_pOut, "%-*s", bLast ? 0 : static_cast<int>(nWidth),
                    p_vecMatches[nAt].c_str());
        }
        fputc('\n', p_pOut);
    }
}

// How many characters a text holds in the terminal's encoding.
int characterCount(const std::string& p_strText) {
    size_t nCount = mbstowcs(nullptr, p_strText.c_str(), 0);
    return static_cast<int>(nCount == static_cast<size_t>(-1) ? p_strText.size() : nCount);
}

}  // namespace

struct SimPrompt::Editor {
    FILE* pInput = nullptr;
    FILE* pOutput = nullptr;
    EditLine* pEdit = nullptr;
    History* pHistory = nullptr;
    locale_t objLocale = nullptr;
    std::string strPrompt;
    std::string strHistoryPath;
    bool bSaveHistory = true;
    simcomplete::Vocabulary stVocabulary;
    struct sigaction stPreviousResize = {};
    mbstate_t stDecoding = {};

    static Editor& of(EditLine* p_pEdit) {
        void* pData = nullptr;
        el_get(p_pEdit, EL_CLIENTDATA, &pData);
        return *static_cast<Editor*>(pData);
    }
    static char* prompt(EditLine* p_pEdit) { return &of(p_pEdit).strPrompt[0]; }
    static int readChar(EditLine* p_pEdit, wchar_t* p_pChar);
    static unsigned char completeWord(EditLine* p_pEdit, int);

    Editor() = default;
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    void start();
    void loadHistory();
    void remember(const std::string& p_strLine);
};

// One character from the terminal; -1 as soon as a signal asks the session to end, so the
// session ends in order with the terminal given back as it was.
int SimPrompt::Editor::readChar(EditLine* p_pEdit, wchar_t* p_pChar) {
    Editor& objEditor = of(p_pEdit);
    int fd = fileno(objEditor.pInput);
    for (;;) {
        if (simsig::interruption()) {
            errno = EINTR;
            return -1;
        }
        if (g_bResized.exchange(false)) el_resize(p_pEdit);
        struct pollfd stPoll = {fd, POLLIN, 0};
        if (poll(&stPoll, 1, kPollMillis) <= 0) continue;
        char c = 0;
        ssize_t nRead = read(fd, &c, 1);
        if (nRead == 0) return 0;
        if (nRead < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return -1;
        }
        size_t nDecoded = mbrtowc(p_pChar, &c, 1, &objEditor.stDecoding);
        if (nDecoded == static_cast<size_t>(-2)) continue;  // more bytes of the character
        if (nDecoded == static_cast<size_t>(-1)) {
            objEditor.stDecoding = mbstate_t{};
            *p_pChar = static_cast<unsigned char>(c);  // not a character here: the byte itself
        }
        return 1;
    }
}

unsigned char SimPrompt::Editor::completeWord(EditLine* p_pEdit, int) {
    Editor& objEditor = of(p_pEdit);
    const LineInfo* pLine = el_line(p_pEdit);
    std::string strBefore(pLine->buffer, pLine->cursor);
    simcomplete::Completion stCompletion = simcomplete::complete(strBefore, objEditor.stVocabulary);
    if (stCompletion.vecMatches.empty()) return CC_REFRESH_BEEP;
    std::string strTyped = strBefore.substr(stCompletion.nStart);
    if (stCompletion.strReplacement != strTyped) {
        el_deletestr(p_pEdit, characterCount(strTyped));
        if (el_insertstr(p_pEdit, stCompletion.strReplacement.c_str()) != 0) return CC_ERROR;
        return CC_REFRESH;
    }
    listMatches(objEditor.pOutput, stCompletion.vecMatches);
    return CC_REDISPLAY;
}

void SimPrompt::Editor::start() {
    TerminalLocale objInUse(objLocale);
    pEdit = el_init("luxtune-sim", pInput, pOutput, stderr);
    pHistory = history_init();
    if (!pEdit || !pHistory) return;
    HistEvent stEvent;
    history(pHistory, &stEvent, H_SETSIZE, kHistoryEntries);
    history(pHistory, &stEvent, H_SETUNIQUE, 1);
    el_set(pEdit, EL_CLIENTDATA, this);
    el_set(pEdit, EL_EDITOR, "emacs");
    // The session's own handlers end it in order; readChar notices them.
    el_set(pEdit, EL_SIGNAL, 0);
    el_set(pEdit, EL_GETCFN, &Editor::readChar);
    el_set(pEdit, EL_PROMPT_ESC, &Editor::prompt, kPromptMark);
    el_set(pEdit, EL_HIST, history, pHistory);
    // The wide form keeps the names given; the narrow one copies them and never frees the copies.
    el_wset(pEdit, EL_ADDFN, L"luxtune-complete", L"Complete a command, key or menu label",
            &Editor::completeWord);
    el_set(pEdit, EL_BIND, "^I", "luxtune-complete", static_cast<const char*>(nullptr));
    el_set(pEdit, EL_BIND, "^R", "em-inc-search-prev", static_cast<const char*>(nullptr));
    el_source(pEdit, nullptr);  // the user's ~/.editrc, when there is one
    loadHistory();
}

void SimPrompt::Editor::loadHistory() {
    struct stat stFile = {};
    if (strHistoryPath.empty() || lstat(strHistoryPath.c_str(), &stFile) != 0) return;
    if (!S_ISREG(stFile.st_mode) || stFile.st_size > kHistoryFileLimit) {
        bSaveHistory = false;  // not ours to replace either
        return;
    }
    HistEvent stEvent;
    history(pHistory, &stEvent, H_LOAD, strHistoryPath.c_str());
}

// Adds the line to the history and writes the history file whole again: a new file beside it,
// then a rename, so a session that ends abruptly leaves the old or the new one.
void SimPrompt::Editor::remember(const std::string& p_strLine) {
    HistEvent stEvent;
    history(pHistory, &stEvent, H_ENTER, p_strLine.c_str());
    if (strHistoryPath.empty() || !bSaveHistory) return;
    std::string strFolder = strHistoryPath.substr(0, strHistoryPath.rfind('/'));
    mkdir(strFolder.c_str(), S_IRWXU);  // $XDG_STATE_HOME/luxtune-sim on first use
    std::string strTemporary = strHistoryPath + ".tmp-XXXXXX";
    int fd = mkostemp(&strTemporary[0], O_CLOEXEC);
    FILE* pFile = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!pFile) {
        if (fd >= 0) close(fd);
        bSaveHistory = false;  // a folder we cannot write: the history stays in memory
        return;
    }
    bool bWritten = history(pHistory, &stEvent, H_SAVE_FP, pFile) >= 0;
    bWritten = fclose(pFile) == 0 && bWritten;
    if (!bWritten || rename(strTemporary.c_str(), strHistoryPath.c_str()) != 0) {
        unlink(strTemporary.c_str());
        bSaveHistory = false;
    }
}

// A stream of its own on the terminal the answers go to now: the library's output may later
// be moved off standard output, and the editor must stay on the terminal.
static FILE* terminalStream(FILE* p_pAnswers) {
    int fd = fcntl(fileno(p_pAnswers), F_DUPFD_CLOEXEC, 0);
    FILE* pStream = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!pStream && fd >= 0) close(fd);
    return pStream;
}

SimPrompt::SimPrompt(std::FILE* p_pInput, SimCamera& p_objCamera) : m_pInput(p_pInput) {
    FILE* pAnswers = simout::answers();
    if (!isatty(fileno(p_pInput)) || !isatty(fileno(pAnswers))) return;
    FILE* pOutput = terminalStream(pAnswers);
    if (!pOutput) return;
    m_pEditor = std::make_unique<Editor>();
    m_pEditor->pInput = p_pInput;
    m_pEditor->pOutput = pOutput;
    m_pEditor->objLocale = newlocale(LC_CTYPE_MASK, "", nullptr);
    m_pEditor->strHistoryPath = historyPath();
    m_pEditor->stVocabulary = vocabularyOf(p_objCamera);
    struct sigaction stResize = {};
    stResize.sa_handler = onResize;
    sigaction(SIGWINCH, &stResize, &m_pEditor->stPreviousResize);  // the destructor restores it
    m_pEditor->start();
    if (!m_pEditor->pEdit || !m_pEditor->pHistory) m_pEditor.reset();
}

SimPrompt::~SimPrompt() = default;

SimPrompt::Editor::~Editor() {
    sigaction(SIGWINCH, &stPreviousResize, nullptr);
    if (pEdit) el_end(pEdit);
    if (pHistory) history_end(pHistory);
    if (objLocale) freelocale(objLocale);
    if (pOutput) fclose(pOutput);
}

std::optional<std::string> SimPrompt::readLine(const std::string& p_strPrompt) {
    if (!m_pEditor) {
        fputs(p_strPrompt.c_str(), simout::answers());
        simout::flushAnswers();
        char* szLine = nullptr;
        size_t nCapacity = 0;
        ssize_t nRead = getline(&szLine, &nCapacity, m_pInput);
        std::optional<std::string> optLine;
        if (nRead >= 0) optLine = std::string(szLine, static_cast<size_t>(nRead));
        free(szLine);
        return optLine;
    }
    simout::flushAnswers();
    m_pEditor->strPrompt = markedPrompt(p_strPrompt);
    TerminalLocale objInUse(m_pEditor->objLocale);
    int nCount = 0;
    const char* szLine = el_gets(m_pEditor->pEdit, &nCount);
    if (!szLine || nCount <= 0) return std::nullopt;
    std::string strLine(szLine, static_cast<size_t>(nCount));
    while (!strLine.empty() && (strLine.back() == '\n' || strLine.back() == '\r'))
        strLine.pop_back();
    size_t nEnd = strLine.find_last_not_of(" \t");
    if (nEnd != std::string::npos) m_pEditor->remember(strLine.substr(0, nEnd + 1));
    return strLine;
}

std::string SimPrompt::historyPath() {
    const char* szState = getenv("XDG_STATE_HOME");
    if (szState && szState[0] == '/') return std::string(szState) + "/luxtune-sim/history";
    const char* szHome = getenv("HOME");
    if (szHome && *szHome) return std::string(szHome) + "/.luxtune-sim_history";
    return std::string();
}
