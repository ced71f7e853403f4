// SPDX-License-Identifier: Apache-2.0
// The manual page and the bash completion of luxtune-sim, written from what the program itself
// knows: its usage text (synopsis, options, exit statuses), its command table and the key
// table. The build writes them with the hidden options --man and --bash-completion.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace simdocs {

// The parts of the usage text.
struct UsageOption {
    std::vector<std::string> vecNames;  // "-q", "--quiet"
    std::string strValue;               // "NAME", or "" for a flag
    std::string strText;
};
struct UsageText {
    std::vector<std::string> vecSynopsis;  // "luxtune-sim [options] -c \"<command>; ...\" (...)"
    std::vector<std::string> vecModes;     // words that start a mode of their own: "serve"
    std::string strDescription;            // the lines between the synopsis and the options
    std::vector<UsageOption> vecOptions;
    std::string strExitStatus;
};
UsageText readUsage(const std::string& p_strUsage);

// What the pages name besides the usage text: the device variants.
struct DocFacts {
    std::vector<std::string> vecDevices;
};

// luxtune-sim(1), in roff with the man macros.
std::string manPage(const DocFacts& p_stFacts);
// A bash completion script for luxtune-sim.
std::string bashCompletion(const DocFacts& p_stFacts);

// "luxtune-sim --man" or "luxtune-sim --bash-completion" prints the page or the script and gives
// the exit status; any other command line is none of these (nullopt). The device variants are
// the folders of p_strDeviceTree's "variants".
std::optional<int> runGenerator(int argc, char** argv, const std::string& p_strDeviceTree);

}  // namespace simdocs
