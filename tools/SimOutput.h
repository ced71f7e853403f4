// Where text goes. The library prints its traces with printf on file descriptor 1; the
// simulated camera keeps its own answers apart from them by sending descriptor 1 to the chosen
// log and writing its answers to a duplicate of the original standard output.
#pragma once

#include <cstdio>
#include <string>

namespace simout {

// Sends the library's printing to p_strTarget: "stdout" (mixed with the answers, as the library
// would print on the device), "stderr", "null", or a file, appended to. Throws
// std::runtime_error when the file cannot be opened.
void routeLibraryOutput(const std::string& p_strTarget);
// Where the library's printing goes: "stdout", "stderr", "/dev/null" or the file's path.
const std::string& libraryOutput();
// The simulated camera's own standard output.
FILE* answers();
// Flushes the answers, so that a note on standard error follows what came before it.
void flushAnswers();

enum class Colour { kNone, kRed, kYellow, kBold };
// The text in the colour when the stream is a terminal (and NO_COLOR is not set).
std::string paint(FILE* p_pStream, Colour p_eColour, const std::string& p_strText);

}  // namespace simout
