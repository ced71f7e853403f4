/*
 * Turns typed lines into commands and their printed answers. execute parses a line into a Request,
 * finds the command in the table, checks its word count, runs it, and hands the Reply to print or
 * the exception's message to printError, returning an Outcome. runCommands and runStream call
 * execute in turn and stop on a failure, a quit request from the camera or a caught signal.
 * statusAfter maps the last Outcome and any signal to the exit status. Each answer is flushed
 * before warnings or errors go to stderr, so the two streams stay in order.
 */
#include "SimShell.h"

#include <stdlib.h>

#include <memory>
#include <optional>

#include "SimCommands.h"
#include "SimFormat.h"
#include "SimOps.h"
#include "SimOutput.h"
#include "SimPrompt.h"
#include "SimSignals.h"

using simout::Colour;
using simout::paint;

// One typed command: its name, its words, and the flags any command takes.
struct SimShell::Request {
    std::string strName;
    SimArgs vecArgs;
    // Both flags start from the shell's settings; a flag typed with the command can only turn one
    // on, never off.
    bool bJson = false;
    bool bQuiet = false;
};

SimShell::SimShell(SimCamera& p_objCamera, const Settings& p_stSettings)
    : m_objCamera(p_objCamera), m_stSettings(p_stSettings) {}

// The line must hold at least one word, which execute checks first. Flags are taken out wherever
// they stand: "get --json brightness" gives name get, words [brightness] and bJson set.
SimShell::Request SimShell::parse(const std::string& p_strCommand) const {
    Request stRequest;
    stRequest.bJson = m_stSettings.bJson;
    stRequest.bQuiet = m_stSettings.bQuiet;
    std::vector<std::string> vecWords = simfmt::splitWords(p_strCommand);
    stRequest.strName = vecWords[0];
    for (size_t i = 1; i < vecWords.size(); ++i) {
        if (vecWords[i] == "--json") {
            stRequest.bJson = true;
        } else if (vecWords[i] == "-q" || vecWords[i] == "--quiet") {
            stRequest.bQuiet = true;
        } else {
            stRequest.vecArgs.push_back(vecWords[i]);
        }
    }
    return stRequest;
}

SimShell::Outcome SimShell::execute(const std::string& p_strCommand) {
    // A blank line is a success that prints nothing, and it keeps parse from reading a first word
    // that is not there.
    if (simfmt::splitWords(p_strCommand).empty()) return Outcome::kOk;
    FILE* pOut = simout::answers();
    // Under the JSON setting the echo is left out, so the answers stay JSON lines.
    if (m_stSettings.bEcho && !m_stSettings.bJson)
        fprintf(pOut, "%s %s\n", paint(pOut, Colour::kBold, "luxtune>").c_str(),
                p_strCommand.c_str());
    Request stRequest = parse(p_strCommand);
    try {
        const SimCommand& stCommand = findSimCommand(stRequest.strName);
        size_t nArgs = stRequest.vecArgs.size();
        // Counts are checked before the handler runs, so a handler can rely on its word count;
        // kAnyCount as nMaxArgs lets any count through.
        if (nArgs < stCommand.nMinArgs || nArgs > stCommand.nMaxArgs)
            throw CommandError(std::string("usage: ") + stCommand.szUsage);
        // Made before the handler runs and read after it; each refusal it reports becomes a
        // warning of the reply.
        simops::IspRefusals objRefusals;
        Reply stReply = stCommand.pfnRun(m_objCamera, stRequest.vecArgs);
        for (const std::string& strRefusal : objRefusals.found())
            stReply.vecWarnings.push_back(strRefusal);
        print(stRequest, stReply);
        // A reply carrying a failure is kFailed; any exception, such as an unknown command or a
        // wrong word count, gives kError instead.
        return stReply.strFailure.empty() ? Outcome::kOk : Outcome::kFailed;
    } catch (const std::exception& e) {
        printError(stRequest, e.what());
        return Outcome::kError;
    }
}

void SimShell::print(const Request& p_stRequest, const Reply& p_stReply) const {
    FILE* pOut = simout::answers();
    // With JSON, the warnings and the failure travel inside the one line and nothing goes to
    // stderr; "failure" is present only when set.
    if (p_stRequest.bJson) {
        Json objLine = {{"command", p_stRequest.strName},
                        {"args", p_stRequest.vecArgs},
                        {"ok", p_stReply.strFailure.empty()},
                        {"result", p_stReply.objJson},
                        {"warnings", p_stReply.vecWarnings}};
        if (!p_stReply.strFailure.empty()) objLine["failure"] = p_stReply.strFailure;
        fprintf(pOut, "%s\n", objLine.dump().c_str());
        simout::flushAnswers();
        return;
    }
    // -q prints the bare answer only when the command set one; an action's empty bare answer
    // prints nothing at all.
    bool bBare = p_stRequest.bQuiet && p_stReply.optBare;
    fputs((bBare ? *p_stReply.optBare : p_stReply.strText).c_str(), pOut);
    // Flushing before writing to stderr keeps the answer ahead of its warnings when both streams
    // reach one terminal.
    simout::flushAnswers();
    for (const std::string& strWarning : p_stReply.vecWarnings)
        fprintf(stderr, "%s %s\n", paint(stderr, Colour::kYellow, "warning:").c_str(),
                strWarning.c_str());
    if (!p_stReply.strFailure.empty())
        fprintf(stderr, "%s %s\n", paint(stderr, Colour::kRed, "failed:").c_str(),
                p_stReply.strFailure.c_str());
}

void SimShell::printError(const Request& p_stRequest, const std::string& p_strError) const {
    // Under JSON the error is also a line on the answers, so a script reading them sees every
    // command; the message goes to stderr either way.
    if (p_stRequest.bJson) {
        Json objLine = {{"command", p_stRequest.strName},
                        {"args", p_stRequest.vecArgs},
                        {"ok", false},
                        {"error", p_strError}};
        fprintf(simout::answers(), "%s\n", objLine.dump().c_str());
    }
    simout::flushAnswers();
    fprintf(stderr, "%s %s\n", paint(stderr, Colour::kRed, "error:").c_str(), p_strError.c_str());
}

int SimShell::statusAfter(Outcome p_eOutcome) const {
    // A caught signal outranks the outcome: SIGINT (2) gives 128 + 2 = 130, even after a
    // successful command.
    if (simsig::interruption()) return kExitSignal + simsig::interruption();
    return p_eOutcome == Outcome::kOk      ? kExitOk
           : p_eOutcome == Outcome::kError ? kExitError
                                           : kExitFailed;
}

// Returns the status of the first command that is not kOk; a quit request skips the rest and ends
// with kExitOk unless a signal was caught.
int SimShell::runCommands(const std::vector<std::string>& p_vecCommands) {
    for (const std::string& strCommand : p_vecCommands) {
        if (simsig::interruption()) break;
        Outcome eOutcome = execute(strCommand);
        if (eOutcome != Outcome::kOk || simsig::interruption()) return statusAfter(eOutcome);
        if (m_objCamera.quitRequested()) break;
    }
    return statusAfter(Outcome::kOk);
}

int SimShell::runStream(std::FILE* p_pInput, bool p_bInteractive) {
    // getline's buffer, grown as needed across lines and freed once at the end.
    char* szLine = nullptr;
    size_t nCapacity = 0;
    int nStatus = kExitOk;
    FILE* pOut = simout::answers();
    // Interactive: line editing, history and completion on a terminal.
    std::unique_ptr<SimPrompt> pPrompt =
        p_bInteractive ? std::make_unique<SimPrompt>(p_pInput, m_objCamera) : nullptr;
    // Only the non-interactive branch changes nStatus, so an interactive session ends only on
    // quit, a signal or the end of input.
    while (nStatus == kExitOk && !m_objCamera.quitRequested() && !simsig::interruption()) {
        simout::flushAnswers();
        std::optional<std::string> optLine;
        if (pPrompt) {
            optLine = pPrompt->readLine(paint(pOut, Colour::kBold, "luxtune>") + " ");
        } else if (getline(&szLine, &nCapacity, p_pInput) >= 0) {
            optLine = szLine;
        }
        // No line: on a terminal, a newline ends the prompt line before leaving.
        if (!optLine) {
            if (p_bInteractive) fprintf(pOut, "\n");
            break;
        }
        std::vector<std::string> vecCommands = simfmt::splitCommands(*optLine);
        // Interactive lines run every command whatever fails; only quit stops the rest of the
        // line.
        if (p_bInteractive) {
            for (const std::string& strCommand : vecCommands) {
                if (m_objCamera.quitRequested()) break;
                execute(strCommand);
            }
        } else {
            nStatus = runCommands(vecCommands);
        }
    }
    free(szLine);
    // A failed stream status is kept; otherwise a signal caught meanwhile still becomes 128 plus
    // its number.
    return nStatus != kExitOk ? nStatus : statusAfter(Outcome::kOk);
}
