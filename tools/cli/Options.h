// SPDX-License-Identifier: Apache-2.0
// The program's own options, before any command.
#pragma once

#include <string>
#include <vector>

struct SimOptions {
    enum class Mode { kGuided, kCommands, kStdin, kPasswd };
    Mode eMode = Mode::kGuided;
    bool bHelp = false;
    bool bVersion = false;
    bool bKeep = false;
    bool bEcho = false;
    bool bJson = false;
    bool bQuiet = false;
    bool bVerbose = false;
    bool bKeepGoing = false;
    bool bStrict = false;
    std::string strDevice;
    std::string strRoot;       // a persistent root, or "" for a temporary one
    std::string strLibOutput;  // "" for the log file in the root
    std::string strCommands;
    std::vector<std::string> vecPasswd;  // the words after "passwd", as given
};

extern const char* const kSimUsage;

// False (with the usage said on standard error) when the command line is not understood.
bool parseSimOptions(int argc, char** argv, SimOptions& p_stOptions);
