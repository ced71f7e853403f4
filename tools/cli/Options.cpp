// SPDX-License-Identifier: Apache-2.0
#include "cli/Options.h"

#include <cstddef>
#include <cstdio>
#include <utility>
#include <vector>

// parseSimOptions prints this text on standard error whenever it rejects the command line.
const char* const kSimUsage =
    "usage: luxtune-sim [options] [--guided]\n"
    "       luxtune-sim [options] <command> [args] [; <command> ...]\n"
    "       luxtune-sim [options] -c \"<command>; <command> ...\"\n"
    "       luxtune-sim [options] -      (commands from standard input)\n"
    "       luxtune-sim [options] serve [--listen ADDR:PORT] [; <command> ...]\n"
    "                    (the settings page and its JSON API, on 127.0.0.1:8080 unless\n"
    "                    told; port 0 picks a free one; the commands run first)\n"
    "       luxtune-sim passwd [--onvif] FILE USER\n"
    "                    (adds USER to the settings server's users file, or changes their\n"
    "                    password: one line on standard input; --onvif also keeps the\n"
    "                    password itself, readable, for ONVIF's WS-Security)\n"
    "Without commands, a guided run. 'luxtune-sim help' lists the commands. A command that\n"
    "needs a running channel starts the selected one first, as init would.\n"
    "options:\n"
    "  --device NAME         choose the device (bullet, dome, lpr, thermal-dual, thermal)\n"
    "  --root DIR            keep the device's files in DIR: made on first use, reused after,\n"
    "                        so a run continues from what the last one flushed\n"
    "  --keep                keep the temporary working root at the end\n"
    "  --lib-output WHERE    the library's own traces: a file (default: luxtune-lib.log in\n"
    "                        the working root), stderr, null, or stdout (mixed with answers)\n"
    "  --json                one JSON document for the whole run: {\"commands\": [...],\n"
    "                        \"ok\", \"exit\"} (at a terminal: one line per command)\n"
    "  -q, --quiet           bare values; commands that act print nothing; no notes\n"
    "  -v, --verbose         notes on standard error: the working root, the library's output,\n"
    "                        the start of each channel started on its own\n"
    "  --keep-going          a script goes on after a failed command (the exit status is\n"
    "                        still the first failure's)\n"
    "  --strict              values outside a key's range or menu, ids outside the table and\n"
    "                        malformed pair groups are errors, not warnings\n"
    "  --echo                repeat each command before its answer\n"
    "  --version             the version and the library's parameter layout\n"
    "exit status: 0 every command succeeded; 1 a command could not be run as typed; 2 the\n"
    "options were not understood; 3 the library refused or failed; 4 a --root session ended\n"
    "with changes never flushed; 128+n ended by signal n.\n";

namespace {

// "--name=value" or "--name value"; false when the option is another one.
bool valued(const std::string& p_strName, std::vector<std::string>& p_vecArgs, size_t& p_nAt,
            std::string& p_strValue, bool& p_bMissing) {
    // The word stays bound to the option itself even after p_nAt is advanced to its value.
    const std::string& strWord = p_vecArgs[p_nAt];
    // With "--root=/srv/x", the prefix "--root=" matches at position 0, the value becomes
    // "/srv/x", and p_nAt does not move.
    if (strWord.rfind(p_strName + "=", 0) == 0) {
        p_strValue = strWord.substr(p_strName.size() + 1);
        return true;
    }
    if (strWord != p_strName) return false;
    // With "--root" as the last word, p_bMissing is set and the value is left as it was. It still
    // returns true, so option stops trying other names and reports the failure.
    p_bMissing = p_nAt + 1 == p_vecArgs.size();
    if (!p_bMissing) p_strValue = p_vecArgs[++p_nAt];
    return true;
}

bool flag(const std::string& p_strWord, SimOptions& o) {
    // Each switch maps to a pointer to the SimOptions member it sets; giving a switch twice only
    // sets the member true again.
    const std::pair<const char*, bool SimOptions::*> kFlags[] = {
        {"--help", &SimOptions::bHelp},       {"-h", &SimOptions::bHelp},
        {"--version", &SimOptions::bVersion}, {"--keep", &SimOptions::bKeep},
        {"--echo", &SimOptions::bEcho},       {"--json", &SimOptions::bJson},
        {"--quiet", &SimOptions::bQuiet},     {"-q", &SimOptions::bQuiet},
        {"--strict", &SimOptions::bStrict},   {"--verbose", &SimOptions::bVerbose},
        {"-v", &SimOptions::bVerbose},        {"--keep-going", &SimOptions::bKeepGoing},
    };
    for (const auto& [szName, pFlag] : kFlags) {
        if (p_strWord != szName) continue;
        o.*pFlag = true;
        return true;
    }
    // --guided sets the mode rather than a bool, so it is checked apart from the table.
    if (p_strWord != "--guided") return false;
    o.eMode = SimOptions::Mode::kGuided;
    return true;
}

// One option at p_nAt (advanced past its value); false when it is not understood.
bool option(std::vector<std::string>& p_vecArgs, size_t& p_nAt, SimOptions& o) {
    const std::string& strWord = p_vecArgs[p_nAt];
    bool bMissing = false;
    if (flag(strWord, o)) return true;
    if (valued("--device", p_vecArgs, p_nAt, o.strDevice, bMissing) ||
        valued("--root", p_vecArgs, p_nAt, o.strRoot, bMissing) ||
        valued("--lib-output", p_vecArgs, p_nAt, o.strLibOutput, bMissing))
        return !bMissing;
    // -c takes its value like the options above but also selects command mode, so a missing value
    // still counts as not understood.
    if (valued("-c", p_vecArgs, p_nAt, o.strCommands, bMissing)) {
        o.eMode = SimOptions::Mode::kCommands;
        return !bMissing;
    }
    // A lone "-" is read as an option only when it is the last word; "- get x" is rejected.
    if (strWord == "-" && p_nAt + 1 == p_vecArgs.size()) {
        o.eMode = SimOptions::Mode::kStdin;
        return true;
    }
    return false;
}

}  // namespace

bool parseSimOptions(int argc, char** argv, SimOptions& p_stOptions) {
    std::vector<std::string> vecArgs(argv + 1, argv + argc);
    size_t i = 0;
    // The loop consumes every leading word that starts with '-'; an empty argument has '\0' there
    // and ends the options. option may advance i past a value, and the loop's ++i then moves
    // beyond it.
    for (; i < vecArgs.size() && vecArgs[i][0] == '-'; ++i) {
        if (!option(vecArgs, i, p_stOptions)) {
            fprintf(stderr, "%s", kSimUsage);
            return false;
        }
    }
    // After -c or "-", any word left over is refused, because those modes take no commands as
    // separate arguments.
    if (i < vecArgs.size() && p_stOptions.eMode != SimOptions::Mode::kGuided) {
        fprintf(stderr, "%s", kSimUsage);
        return false;
    }
    // A program mode of its own: its words go to it untouched.
    if (i < vecArgs.size() && vecArgs[i] == "passwd") {
        p_stOptions.eMode = SimOptions::Mode::kPasswd;
        p_stOptions.vecPasswd.assign(vecArgs.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                     vecArgs.end());
        return true;
    }
    // Commands as arguments: the shell has split them into words, ";" among them.
    for (; i < vecArgs.size(); ++i) {
        p_stOptions.eMode = SimOptions::Mode::kCommands;
        p_stOptions.strCommands += " " + vecArgs[i];
    }
    return true;
}
