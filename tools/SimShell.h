// The interpreter of the simulated camera: reads command lines, runs each command, prints its
// answer (text, bare values or one line of JSON), its warnings and its errors, and turns what
// happened into the program's exit status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "SimCamera.h"
#include "SimCommands.h"

// Exit statuses of a non-interactive run.
constexpr int kExitOk = 0;
constexpr int kExitError = 1;     // a command could not be run as typed (or a --strict check)
constexpr int kExitOptions = 2;   // the program's own options were not understood
constexpr int kExitFailed = 3;    // the library refused or failed (false, or a non-zero status)
constexpr int kExitSignal = 128;  // plus the signal that ended the session

class SimShell {
  public:
    struct Settings {
        bool bJson = false;   // every answer as one line of JSON
        bool bQuiet = false;  // bare values
        bool bEcho = false;   // each command repeated before its answer
    };
    enum class Outcome { kOk, kError, kFailed };

    SimShell(SimCamera& p_objCamera, const Settings& p_stSettings);

    // Runs one command; its answer, warnings and error are printed.
    Outcome execute(const std::string& p_strCommand);
    // Runs commands in order up to the first that fails; the exit status.
    int runCommands(const std::vector<std::string>& p_vecCommands);
    // Reads commands line by line; interactive use prompts and goes on after failures.
    int runStream(std::FILE* p_pInput, bool p_bInteractive);
    void setEcho(bool p_bEcho) { m_stSettings.bEcho = p_bEcho; }

  private:
    struct Request;
    Request parse(const std::string& p_strCommand) const;
    void print(const Request& p_stRequest, const Reply& p_stReply) const;
    void printError(const Request& p_stRequest, const std::string& p_strError) const;
    int statusAfter(Outcome p_eOutcome) const;

    SimCamera& m_objCamera;
    Settings m_stSettings;
};
