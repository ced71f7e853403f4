// SPDX-License-Identifier: Apache-2.0
#include "cli/Shell.h"

#include <signal.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "Signals.h"
#include "cli/Commands.h"
#include "cli/Prompt.h"
#include "ops/Operations.h"
#include "session/Interruption.h"
#include "session/Output.h"
#include "session/Words.h"

using simout::Colour;
using simout::paint;

namespace {

// A channel started on its own whose init the library answered false: the command that needed
// it is not run.
class StartFailed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// While it lives, what a command shows as it runs goes to the answers at once.
class LiveOutput {
  public:
    // With p_bShown false (a --json request) no callback is installed, so nothing the command
    // shows while it runs can mix into the JSON record. Otherwise each piece of text is written
    // and flushed at once, so it appears before the final answer.
    LiveOutput(SimCamera& p_objCamera, bool p_bShown) : m_objCamera(p_objCamera) {
        if (!p_bShown) return;
        m_objCamera.setLiveOutput([](const std::string& p_strText) {
            fputs(p_strText.c_str(), simout::answers());
            simout::flushAnswers();
        });
    }
    // Clearing the callback on destruction keeps it from outliving the command. run scopes the
    // object in a block, so the callback is gone before the reply is printed, even when the
    // command throws.
    ~LiveOutput() { m_objCamera.setLiveOutput(nullptr); }
    // Copies are forbidden because each copy would clear the camera's callback when destroyed.
    LiveOutput(const LiveOutput&) = delete;
    LiveOutput& operator=(const LiveOutput&) = delete;

  private:
    SimCamera& m_objCamera;
};

// Flushes the answers first so a warning lands after what was already answered. Unlike note, it is
// printed even when the session is quiet.
void warn(const std::string& p_strText) {
    simout::flushAnswers();
    fprintf(stderr, "%s %s\n", paint(stderr, Colour::kYellow, "warning:").c_str(),
            p_strText.c_str());
}

}  // namespace

// One typed command: its name, its words, and the flags any command takes.
struct SimShell::Request {
    std::string strName;
    SimArgs vecArgs;
    // Both flags start from the session settings; a word in the command can turn them on but never
    // off.
    bool bJson = false;
    bool bQuiet = false;
};

SimShell::SimShell(SimCamera& p_objCamera, const Settings& p_stSettings)
    : m_objCamera(p_objCamera), m_stSettings(p_stSettings) {}

// Needs at least one word, which execute ensures by returning before calling it on a blank line.
// Flag words are taken out wherever they stand after the name, so "get brightness --json -q" gives
// the name "get", the args {"brightness"}, and both flags true. The first word is always the name,
// even when it is a flag.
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

// Only the session's quiet setting silences notes; a command's own -q does not.
void SimShell::note(const std::string& p_strText) const {
    if (m_stSettings.bQuiet) return;
    simout::flushAnswers();
    fprintf(stderr, "%s\n", p_strText.c_str());
}

// The working root, made for the first command that needs it, with the device the options
// chose (tried again by each command until it can be chosen).
void SimShell::openRoot() {
    // The two notes appear only when open() answers true and the session is verbose.
    if (m_objCamera.open() && m_stSettings.bVerbose) {
        note("working root " + m_objCamera.root());
        note("library output " + simout::libraryOutput());
    }
    // The device name is cleared only after simops::device returns. If that call throws, the name
    // stays, and the next command that needs the root tries again.
    if (m_stSettings.strDevice.empty()) return;
    DeviceReport stDevice = simops::device(m_objCamera, m_stSettings.strDevice);
    m_stSettings.strDevice.clear();
    if (m_stSettings.bVerbose) note("device " + stDevice.name + ": " + stDevice.description);
}

// Turns openRoot's exception into a red error on standard error and returns false. It writes no
// JSON record, unlike a failing command.
bool SimShell::prepareRoot() {
    try {
        openRoot();
        return true;
    } catch (const std::exception& e) {
        fprintf(stderr, "%s %s\n", paint(stderr, Colour::kRed, "error:").c_str(), e.what());
        return false;
    }
}

// The selected channel, started as init would when the session has not started it yet (a
// channel stopped by uinit stays stopped). Its calls are the session's own: the trace marks
// start after them.
void SimShell::startSelected() {
    int nChannel = m_objCamera.channel();
    // A channel that was ever started, even one stopped since by uinit, is left as it is.
    if (m_objCamera.isRunning(nChannel) || m_objCamera.everStarted(nChannel)) return;
    InitReport stInit;
    {
        // The aside object lives only for the init call; the marks below are taken after it ends.
        simops::FaultsAside objAside(m_objCamera);
        stInit = simops::init(m_objCamera, nChannel);
    }
    // The ISP and video marks are set after init, so the calls and notifications of this automatic
    // start fall before the marks as the session's own.
    m_objCamera.setIspMark(simops::ispCallsLogged());
    m_objCamera.setVideoMark(m_objCamera.video().notificationsLogged());
    // The report is kept even when init failed, so the JSON document's "started" list shows failed
    // starts too.
    m_objStarted.push_back(stInit);
    if (m_stSettings.bVerbose) {
        std::string strText = initText(stInit);
        // initText always ends with a newline; dropping it avoids a blank line, since note adds
        // its own.
        strText.pop_back();
        note("channel " + std::to_string(nChannel) + " was not running: started as init would\n" +
             strText);
    }
    // Thrown only after the report is kept and noted. execute catches it and reports a failure
    // (kFailed), and the command itself is not run.
    if (!stInit.ok) throw StartFailed("init of channel " + std::to_string(nChannel) + " failed");
}

// needsOf decides what is made. kNothing touches nothing, kChannel opens the root and starts the
// selected channel, and any other need opens only the root.
void SimShell::prepare(const SimCommand& p_stCommand, const SimArgs& p_vecArgs) {
    Needs eNeeds = needsOf(p_stCommand, p_vecArgs);
    if (eNeeds == Needs::kNothing) return;
    openRoot();
    if (eNeeds == Needs::kChannel) startSelected();
}

// A blank line does nothing and is never echoed. The argument count is checked before prepare, so
// a usage error neither makes the root nor starts a channel.
SimShell::Outcome SimShell::execute(const std::string& p_strCommand) {
    if (simfmt::splitWords(p_strCommand).empty()) return Outcome::kOk;
    FILE* pOut = simout::answers();
    if (m_stSettings.bEcho && !m_stSettings.bJson)
        fprintf(pOut, "%s %s\n", paint(pOut, Colour::kBold, "luxtune>").c_str(),
                p_strCommand.c_str());
    Request stRequest = parse(p_strCommand);
    try {
        const SimCommand& stCommand = findSimCommand(stRequest.strName);
        size_t nArgs = stRequest.vecArgs.size();
        // For example, with nMinArgs 0 and nMaxArgs 1, "uinit 1 2" has two words and throws the
        // usage line.
        if (nArgs < stCommand.nMinArgs || nArgs > stCommand.nMaxArgs)
            throw RequestError(std::string("usage: ") + stCommand.szUsage);
        prepare(stCommand, stRequest.vecArgs);
        return run(stCommand, stRequest);
    } catch (const StartFailed& e) {
        Reply stReply;
        stReply.strFailure = e.what();
        print(stRequest, stReply);
        return Outcome::kFailed;
    } catch (const std::exception& e) {
        // Every other exception, whether from lookup, usage, preparation or the command itself,
        // becomes an error record and kError.
        printError(stRequest, e.what());
        return Outcome::kError;
    }
}

SimShell::Outcome SimShell::run(const SimCommand& p_stCommand, const Request& p_stRequest) {
    // Created before the command runs, so found() afterwards gives the ISP refusals gathered while
    // it ran. They are added after the command's own warnings.
    simops::IspRefusals objRefusals;
    Reply stReply;
    {
        // Live output is shown only when the answer is text.
        LiveOutput objLive(m_objCamera, !p_stRequest.bJson);
        stReply = p_stCommand.pfnRun(m_objCamera, p_stRequest.vecArgs);
    }
    for (const std::string& strRefusal : objRefusals.found())
        stReply.vecWarnings.push_back(strRefusal);
    // At the prompt Ctrl-C ends what a command followed, and the session goes on.
    if (stReply.bSignalEnded && m_bInteractive && simsig::interruption() == SIGINT)
        simsig::resume();
    print(p_stRequest, stReply);
    // A reply with any failure text counts as kFailed.
    return stReply.strFailure.empty() ? Outcome::kOk : Outcome::kFailed;
}

// A JSON record joins the run's document; a command's own --json in a text run, and a
// terminal, print it at once as one line.
void SimShell::emit(Json p_objRecord) {
    // Records are held for the final document only in a JSON run without bJsonLines. A command's
    // own --json in a text run (where bJson is false) and a JSON-lines run both print each record
    // at once.
    if (m_stSettings.bJson && !m_stSettings.bJsonLines) {
        m_objRecords.push_back(std::move(p_objRecord));
        return;
    }
    fprintf(simout::answers(), "%s\n", p_objRecord.dump().c_str());
    simout::flushAnswers();
}

// The JSON record has "failure" only when the command failed. A text answer goes to the answers
// stream, and the warnings and the failure follow it on standard error.
void SimShell::print(const Request& p_stRequest, const Reply& p_stReply) {
    FILE* pOut = simout::answers();
    if (p_stRequest.bJson) {
        Json objLine = {{"command", p_stRequest.strName},
                        {"args", p_stRequest.vecArgs},
                        {"ok", p_stReply.strFailure.empty()},
                        {"result", p_stReply.objJson},
                        {"warnings", p_stReply.vecWarnings}};
        if (!p_stReply.strFailure.empty()) objLine["failure"] = p_stReply.strFailure;
        emit(std::move(objLine));
        return;
    }
    // Under -q a command's bare text replaces its full text only when the command gives one. An
    // empty bare text, as actions give, prints nothing, while a reply without one still prints its
    // full text.
    bool bBare = p_stRequest.bQuiet && p_stReply.optBare;
    fputs((bBare ? *p_stReply.optBare : p_stReply.strText).c_str(), pOut);
    simout::flushAnswers();
    for (const std::string& strWarning : p_stReply.vecWarnings)
        warn(strWarning);
    if (!p_stReply.strFailure.empty())
        fprintf(stderr, "%s %s\n", paint(stderr, Colour::kRed, "failed:").c_str(),
                p_stReply.strFailure.c_str());
}

// The JSON record carries "error" in place of "result" and "warnings". The error line goes to
// standard error in both modes.
void SimShell::printError(const Request& p_stRequest, const std::string& p_strError) {
    if (p_stRequest.bJson) {
        Json objLine = {{"command", p_stRequest.strName},
                        {"args", p_stRequest.vecArgs},
                        {"ok", false},
                        {"error", p_strError}};
        emit(std::move(objLine));
    }
    simout::flushAnswers();
    fprintf(stderr, "%s %s\n", paint(stderr, Colour::kRed, "error:").c_str(), p_strError.c_str());
}

// An interruption outranks the outcome: with SIGINT (2) pending, the status is kExitSignal + 2
// whatever the command did.
int SimShell::statusAfter(Outcome p_eOutcome) const {
    if (simsig::interruption()) return kExitSignal + simsig::interruption();
    return p_eOutcome == Outcome::kOk      ? kExitOk
           : p_eOutcome == Outcome::kError ? kExitError
                                           : kExitFailed;
}

// m_nFirstFailure persists across calls, and runStream calls this once per line. So a script's
// status is its first failure's, even when later lines succeed under bKeepGoing.
int SimShell::runCommands(const std::vector<std::string>& p_vecCommands) {
    for (const std::string& strCommand : p_vecCommands) {
        // Checked before each command, so a quit or a signal leaves the rest of the list unrun.
        if (simsig::interruption() || m_objCamera.quitRequested()) break;
        Outcome eOutcome = execute(strCommand);
        if (eOutcome != Outcome::kOk && m_nFirstFailure == kExitOk)
            m_nFirstFailure = statusAfter(eOutcome);
        // A signal raised during the command returns at once with its status, ahead of any earlier
        // failure.
        if (simsig::interruption()) return statusAfter(eOutcome);
        if (eOutcome != Outcome::kOk && !m_stSettings.bKeepGoing) break;
    }
    return m_nFirstFailure != kExitOk ? m_nFirstFailure : statusAfter(Outcome::kOk);
}

// Interactive use executes each command and ignores its outcome, so nStatus stays kExitOk and only
// end of input, a quit or an interruption ends the loop. A script stops after a failed line unless
// bKeepGoing is set.
int SimShell::runStream(std::FILE* p_pInput, bool p_bInteractive) {
    m_bInteractive = p_bInteractive;
    // getline grows this one buffer as needed and reuses it for each line; it is freed once, after
    // the loop.
    char* szLine = nullptr;
    size_t nCapacity = 0;
    int nStatus = kExitOk;
    FILE* pOut = simout::answers();
    // Interactive: line editing, history and completion on a terminal.
    std::unique_ptr<SimPrompt> pPrompt =
        p_bInteractive ? std::make_unique<SimPrompt>(p_pInput, m_objCamera) : nullptr;
    while ((nStatus == kExitOk || m_stSettings.bKeepGoing) && !m_objCamera.quitRequested() &&
           !simsig::interruption()) {
        simout::flushAnswers();
        std::optional<std::string> optLine;
        if (pPrompt) {
            optLine = pPrompt->readLine(paint(pOut, Colour::kBold, "luxtune>") + " ");
        } else if (getline(&szLine, &nCapacity, p_pInput) >= 0) {
            optLine = szLine;
        }
        if (!optLine) {
            // Ends the prompt's line when input ends at the terminal.
            if (p_bInteractive) fprintf(pOut, "\n");
            break;
        }
        // One line can hold several commands, as in "init; init 2".
        std::vector<std::string> vecCommands = simfmt::splitCommands(*optLine);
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
    // An interactive session returns the signal status if it was interrupted, and otherwise
    // kExitOk, whatever its commands did.
    return nStatus != kExitOk ? nStatus : statusAfter(Outcome::kOk);
}

// The user schemes a --root session leaves with changes its files do not hold: those of the
// channels stopped on the way, and those of the channels still running. Each is a warning.
Json SimShell::unflushedRecords() {
    Json objRecords = Json::array();
    // Only an open, persistent root (a --root session) can lose changes; otherwise the list is
    // empty.
    if (!m_objCamera.isOpen() || !m_objCamera.workingRoot().isPersistent()) return objRecords;
    // The flag is true for changes lost when a channel stopped, and false for changes still held
    // by a running channel.
    std::vector<std::pair<SimCamera::Unflushed, bool>> vecFound;
    for (const SimCamera::Unflushed& stLost : m_objCamera.lostChanges())
        vecFound.emplace_back(stLost, true);
    for (int nChannel : m_objCamera.runningChannels()) {
        for (const SimCamera::Unflushed& stLeft : m_objCamera.unflushed(nChannel))
            vecFound.emplace_back(stLeft, false);
    }
    // Each entry gives one warning on standard error and one JSON record, in the same order: first
    // the stopped channels, then the running ones.
    for (const auto& [stFound, bStopped] : vecFound) {
        std::string strWhere = "channel " + std::to_string(stFound.nChannel) + " scheme " +
                               std::to_string(stFound.nScheme);
        warn(strWhere + ": changes never flushed, lost " +
             (bStopped ? "when the channel stopped" : "at the end of the session") + " (" +
             stFound.strFile + " holds the last flush)");
        objRecords.push_back({{"channel", stFound.nChannel},
                              {"scheme", stFound.nScheme},
                              {"file", stFound.strFile},
                              {"stopped", bStopped}});
    }
    return objRecords;
}

// The warnings are printed in text runs too; only a JSON run prints the document, once, on the
// answers stream.
int SimShell::finish(int p_nStatus) {
    Json objUnflushed = unflushedRecords();
    if (!objUnflushed.empty() && p_nStatus == kExitOk) p_nStatus = kExitUnflushed;
    if (!m_stSettings.bJson) return p_nStatus;
    Json objDocument = {{"started", m_objStarted},
                        {"unflushed", objUnflushed},
                        {"ok", p_nStatus == kExitOk},
                        {"exit", p_nStatus}};
    // With bJsonLines every record was already printed by emit, so the document leaves out
    // "commands".
    if (!m_stSettings.bJsonLines) objDocument["commands"] = m_objRecords;
    fprintf(simout::answers(), "%s\n", objDocument.dump().c_str());
    simout::flushAnswers();
    return p_nStatus;
}
