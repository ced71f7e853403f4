// SPDX-License-Identifier: Apache-2.0
// Where text goes. The library prints its traces with printf on file descriptor 1; the
// simulated camera keeps its own answers apart from them by sending descriptor 1 to the chosen
// log and writing its answers to a duplicate of the original standard output.
#pragma once

#include <cstdio>
#include <string>

namespace simout {

// Sends the library's printing to p_strTarget: "stdout" (mixed with the answers, as the library
// would print on the device), "stderr", "null", or a file, appended to. Throws
// std::runtime_error when the file cannot be opened. Unless the target is a terminal and colour
// is allowed, the colour sequences the library frames its traces with are left out on the way.
void routeLibraryOutput(const std::string& p_strTarget);
// Where the library's printing goes: "stdout", "stderr", "/dev/null" or the file's path.
const std::string& libraryOutput();
// The simulated camera's own standard output.
FILE* answers();
// Flushes the answers, so that a note on standard error follows what came before it.
void flushAnswers();

// False when NO_COLOR is set to a non-empty text.
bool colourAllowed();
// Whether colour sequences may be written to the descriptor: it is a terminal and colour is
// allowed.
bool colourFor(int p_fd);

enum class Colour { kNone, kRed, kYellow, kBold };
// The text in the colour when the stream is a terminal (and NO_COLOR is not set).
std::string paint(FILE* p_pStream, Colour p_eColour, const std::string& p_strText);

// Removes the ANSI control sequences (CSI: ESC '[' parameters, final byte) and any other ESC
// byte from a stream of text cut into pieces anywhere: a sequence split across pieces is still
// removed whole.
class ColourFilter {
  public:
    // The text of p_pText without the sequences, appended to p_strOut.
    void feed(const char* p_pText, size_t p_nSize, std::string& p_strOut);

  private:
    enum class State { kText, kEscape, kSequence };
    State m_eState = State::kText;
};

}  // namespace simout
