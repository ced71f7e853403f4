// SPDX-License-Identifier: Apache-2.0
// The interpreter of the simulated camera: reads command lines, runs each command, prints its
// answer (text, bare values or JSON), its warnings and its errors, and turns what happened into
// the program's exit status. Before a command it makes what the command needs: the working
// root, and the selected channel started when the session has not started it yet.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "cli/Commands.h"
#include "session/Camera.h"

class SimShell {
  public:
    struct Settings {
        bool bJson = false;       // answers as JSON: one document for the run (see bJsonLines)
        bool bJsonLines = false;  // with bJson: one line per command as it ends (a terminal)
        bool bQuiet = false;      // bare values; commands that act print nothing; no notes
        bool bEcho = false;       // each command repeated before its answer
        bool bVerbose = false;    // notes: the working root, the library's output, starts
        bool bKeepGoing = false;  // a script goes on after a failed command
        std::string strDevice;    // the device to choose when the working root is made
    };
    enum class Outcome { kOk, kError, kFailed };

    SimShell(SimCamera& p_objCamera, const Settings& p_stSettings);

    // Runs one command; its answer, warnings and error are printed.
    Outcome execute(const std::string& p_strCommand);
    // Runs commands in order up to the first that fails (all of them with --keep-going); the
    // exit status, the first failure's.
    int runCommands(const std::vector<std::string>& p_vecCommands);
    // Reads commands line by line; interactive use prompts and goes on after failures.
    int runStream(std::FILE* p_pInput, bool p_bInteractive);
    void setEcho(bool p_bEcho) { m_stSettings.bEcho = p_bEcho; }
    // Ends the session's reporting: warns of changes a --root session never flushed (the
    // status becomes kExitUnflushed when it was kExitOk) and prints the JSON document. The
    // final exit status.
    int finish(int p_nStatus);
    // A note on standard error, unless quiet.
    void note(const std::string& p_strText) const;
    // Makes the working root (and chooses the device) unless it is made; false, said why, when
    // it cannot be.
    bool prepareRoot();

  private:
    struct Request;
    Request parse(const std::string& p_strCommand) const;
    void prepare(const SimCommand& p_stCommand, const SimArgs& p_vecArgs);
    void openRoot();
    void startSelected();
    Outcome run(const SimCommand& p_stCommand, const Request& p_stRequest);
    void print(const Request& p_stRequest, const Reply& p_stReply);
    void printError(const Request& p_stRequest, const std::string& p_strError);
    void emit(Json p_objRecord);
    int statusAfter(Outcome p_eOutcome) const;
    Json unflushedRecords();

    SimCamera& m_objCamera;
    Settings m_stSettings;
    bool m_bInteractive = false;
    int m_nFirstFailure = kExitOk;
    Json m_objRecords = Json::array();  // each command's record, for the document
    Json m_objStarted = Json::array();  // the channels the session started on its own
};
