// SPDX-License-Identifier: Apache-2.0
// The interactive prompt on a terminal: line editing, a history kept in memory and in the
// user's history file, Up/Down to recall, Ctrl-R to search it, and Tab to complete command
// names, key names and menu labels (libedit). Where the terminal cannot be edited (the answers
// go elsewhere), it prints the prompt and reads plain lines.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

class SimCamera;

class SimPrompt {
  public:
    // Reads from p_pInput; the camera tells the menus and devices Tab offers.
    SimPrompt(std::FILE* p_pInput, SimCamera& p_objCamera);
    ~SimPrompt();
    SimPrompt(const SimPrompt&) = delete;
    SimPrompt& operator=(const SimPrompt&) = delete;

    // The next line without its end; none at the end of the input or when a signal asked the
    // session to end.
    std::optional<std::string> readLine(const std::string& p_strPrompt);

    // Where the history is kept: $XDG_STATE_HOME/luxtune-sim/history when XDG_STATE_HOME is
    // set, else ~/.luxtune-sim_history; "" when neither can be told.
    static std::string historyPath();

  private:
    struct Editor;
    std::FILE* m_pInput;
    std::unique_ptr<Editor> m_pEditor;  // none without a terminal to edit on
};
