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

#include "ServePasswd.h"
#include "SimCamera.h"
#include "SimDocs.h"
#include "SimFormat.h"
#include "SimGuided.h"
#include "SimOptions.h"
#include "SimOutput.h"
#include "SimRoot.h"
#include "SimServe.h"
#include "SimShell.h"
#include "SimSignals.h"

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

void note(const SimOptions& p_stOptions, const std::string& p_strText) {
    if (!p_stOptions.bQuiet) fprintf(stderr, "%s\n", p_strText.c_str());
}

// The working root, with the library's output sent where the options say; null (said why)
// when either cannot be had.
std::unique_ptr<SimRoot> prepareRoot(const SimOptions& p_stOptions) {
    try {
        std::unique_ptr<SimRoot> pRoot =
            p_stOptions.strRoot.empty() ? SimRoot::temporary(deviceTree())
                                        : SimRoot::persistent(p_stOptions.strRoot, deviceTree());
        note(p_stOptions, "working root " + pRoot->path());
        simout::routeLibraryOutput(p_stOptions.strLibOutput.empty() ? pRoot->path() + kLibraryLog
                                                                    : p_stOptions.strLibOutput);
        note(p_stOptions, "library output " + simout::libraryOutput());
        return pRoot;
    } catch (const std::exception& e) {
        fprintf(stderr, "error: %s\n", e.what());
        return nullptr;
    }
}

// "serve [--listen ADDR:PORT] [; command ...]": the commands set the session up first.
int runServer(SimCamera& p_objCamera, SimShell& p_objShell,
              std::vector<std::string> p_vecCommands) {
    std::vector<std::string> vecWords = simfmt::splitWords(p_vecCommands.front());
    ServeSettings stSettings;
    try {
        stSettings = parseServeArgs({vecWords.begin() + 1, vecWords.end()});
    } catch (const CommandError& e) {
        fprintf(stderr, "error: %s\n", e.what());
        return kExitError;
    }
    p_vecCommands.erase(p_vecCommands.begin());
    int nStatus = p_objShell.runCommands(p_vecCommands);
    return nStatus != kExitOk ? nStatus : serve(p_objCamera, stSettings);
}

bool isServe(const std::vector<std::string>& p_vecCommands) {
    if (p_vecCommands.empty()) return false;
    std::vector<std::string> vecWords = simfmt::splitWords(p_vecCommands.front());
    return !vecWords.empty() && vecWords.front() == "serve";
}

int runSession(SimCamera& p_objCamera, const SimOptions& p_stOptions) {
    SimShell objShell(p_objCamera, {p_stOptions.bJson, p_stOptions.bQuiet, p_stOptions.bEcho});
    if (!p_stOptions.strDevice.empty() &&
        objShell.execute("device " + p_stOptions.strDevice) != SimShell::Outcome::kOk)
        return kExitError;
    switch (p_stOptions.eMode) {
        case SimOptions::Mode::kCommands: {
            std::vector<std::string> vecCommands = simfmt::splitCommands(p_stOptions.strCommands);
            if (isServe(vecCommands)) return runServer(p_objCamera, objShell, vecCommands);
            return objShell.runCommands(vecCommands);
        }
        case SimOptions::Mode::kStdin:
            return objShell.runStream(stdin, isatty(STDIN_FILENO));
        default:
            return runGuidedTour(p_objCamera, objShell);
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
    std::unique_ptr<SimRoot> pRoot = prepareRoot(stOptions);
    if (!pRoot) return kExitError;
    int nStatus = kExitOk;
    {
        SimCamera objCamera(*pRoot);
        objCamera.setStrict(stOptions.bStrict);
        nStatus = runSession(objCamera, stOptions);
    }
    simout::flushAnswers();
    if (stOptions.bKeep && !pRoot->isPersistent()) {
        pRoot->keep();
        note(stOptions, "working root kept: " + pRoot->path());
    }
    return nStatus;
}
