// SPDX-License-Identifier: Apache-2.0
// luxtune-sim: the simulated camera. Real controllers run against the stand-ins of the ISP, the
// device framework and the video module, on a copy of the sample device tree.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Signals.h"
#include "Version.h"
#include "cli/Guided.h"
#include "cli/Options.h"
#include "cli/Shell.h"
#include "cli/docs/Docs.h"
#include "http/Passwd.h"
#include "http/Server.h"
#include "session/Camera.h"
#include "session/Output.h"
#include "session/Root.h"
#include "session/Words.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLibraryLog = "/luxtune-lib.log";

// The sample device tree: LUXTUNE_DEVICE_TREE when set, the one installed beside the program,
// or the one in the source tree it was built from.
std::string deviceTree() {
    const char* szTree = getenv("LUXTUNE_DEVICE_TREE");
    if (szTree && *szTree) return szTree;
    std::error_code ec;
    fs::path objExe = fs::read_symlink("/proc/self/exe", ec);
    fs::path objInstalled = objExe.parent_path().parent_path() / LUXTUNE_INSTALLED_TREE;
    if (!ec && fs::is_directory(objInstalled, ec)) return objInstalled.string();
    return LUXTUNE_DEVICE_TREE;
}

// The working root, with the library's output sent where the options say; std::runtime_error,
// saying why, when either cannot be had. It is made for the first command that needs it.
std::unique_ptr<SimRoot> makeRoot(const SimOptions& p_stOptions) {
    std::unique_ptr<SimRoot> pRoot = p_stOptions.strRoot.empty()
                                         ? SimRoot::temporary(deviceTree())
                                         : SimRoot::persistent(p_stOptions.strRoot, deviceTree());
    simout::routeLibraryOutput(p_stOptions.strLibOutput.empty() ? pRoot->path() + kLibraryLog
                                                                : p_stOptions.strLibOutput);
    return pRoot;
}

// "serve [--listen ADDR:PORT] [; command ...]": the commands set the session up first.
int runServer(SimCamera& p_objCamera, SimShell& p_objShell,
              std::vector<std::string> p_vecCommands) {
    std::vector<std::string> vecWords = simfmt::splitWords(p_vecCommands.front());
    ServeSettings stSettings;
    try {
        stSettings = parseServeArgs({vecWords.begin() + 1, vecWords.end()});
    } catch (const RequestError& e) {
        fprintf(stderr, "error: %s\n", e.what());
        return kExitError;
    }
    p_vecCommands.erase(p_vecCommands.begin());
    int nStatus = p_objShell.runCommands(p_vecCommands);
    if (nStatus != kExitOk) return nStatus;
    return p_objShell.prepareRoot() ? serve(p_objCamera, stSettings) : kExitError;
}

bool isServe(const std::vector<std::string>& p_vecCommands) {
    if (p_vecCommands.empty()) return false;
    std::vector<std::string> vecWords = simfmt::splitWords(p_vecCommands.front());
    return !vecWords.empty() && vecWords.front() == "serve";
}

// Notes are for people: with -v, and at a terminal, in the guided run and while serving.
SimShell::Settings shellSettings(const SimOptions& p_stOptions) {
    bool bTerminal = p_stOptions.eMode == SimOptions::Mode::kStdin && isatty(STDIN_FILENO);
    bool bServe = p_stOptions.eMode == SimOptions::Mode::kCommands &&
                  isServe(simfmt::splitCommands(p_stOptions.strCommands));
    bool bPeople = bTerminal || bServe || p_stOptions.eMode == SimOptions::Mode::kGuided;
    SimShell::Settings stSettings;
    stSettings.bJson = p_stOptions.bJson;
    stSettings.bJsonLines = p_stOptions.bJson && bTerminal;
    stSettings.bQuiet = p_stOptions.bQuiet;
    stSettings.bEcho = p_stOptions.bEcho;
    stSettings.bVerbose = !p_stOptions.bQuiet && (p_stOptions.bVerbose || bPeople);
    stSettings.bKeepGoing = p_stOptions.bKeepGoing;
    stSettings.strDevice = p_stOptions.strDevice;
    return stSettings;
}

int runSession(SimCamera& p_objCamera, SimShell& p_objShell, const SimOptions& p_stOptions) {
    switch (p_stOptions.eMode) {
        case SimOptions::Mode::kCommands: {
            std::vector<std::string> vecCommands = simfmt::splitCommands(p_stOptions.strCommands);
            if (isServe(vecCommands)) return runServer(p_objCamera, p_objShell, vecCommands);
            return p_objShell.runCommands(vecCommands);
        }
        case SimOptions::Mode::kStdin:
            return p_objShell.runStream(stdin, isatty(STDIN_FILENO));
        default:
            return runGuidedTour(p_objCamera, p_objShell);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The build's --man and --bash-completion: written from the program's own tables.
    if (std::optional<int> optStatus = simdocs::runGenerator(argc, argv, deviceTree()))
        return *optStatus;
    SimOptions stOptions;
    if (!parseSimOptions(argc, argv, stOptions)) return kExitOptions;
    if (stOptions.bHelp || stOptions.bVersion) {
        printf("%s", stOptions.bHelp ? kSimUsage : simVersionText().c_str());
        return kExitOk;
    }
    // Before any root is made: it has nothing to do with the device.
    if (stOptions.eMode == SimOptions::Mode::kPasswd)
        return runPasswd(stOptions.vecPasswd, stOptions.bQuiet) ? kExitOk : kExitError;
    simsig::catchInterrupts();
    int nStatus = kExitOk;
    {
        SimCamera objCamera([&stOptions] { return makeRoot(stOptions); });
        objCamera.setStrict(stOptions.bStrict);
        SimShell objShell(objCamera, shellSettings(stOptions));
        nStatus = objShell.finish(runSession(objCamera, objShell, stOptions));
        if (stOptions.bKeep && objCamera.isOpen() && !objCamera.workingRoot().isPersistent()) {
            objCamera.workingRoot().keep();
            objShell.note("working root kept: " + objCamera.root());
        }
    }
    simout::flushAnswers();
    return nStatus;
}
