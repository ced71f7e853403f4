/*
 * Splits descriptor 1 so that the library's printf output goes to a chosen target while the
 * simulated camera's answers keep reaching the original standard output. routeLibraryOutput keeps
 * a FILE on a duplicate of the original descriptor 1 in g_pAnswers, then points descriptor 1 at
 * the target. answers() hands out that duplicate, or stdout when nothing was routed. paint wraps
 * text in terminal colour codes.
 */
#include "SimOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace simout {

namespace {

// Stays null until routeLibraryOutput succeeds, so answers() falls back to stdout.
FILE* g_pAnswers = nullptr;
std::string g_strLibraryOutput = "stdout";

int openTarget(const std::string& p_strTarget) {
    if (p_strTarget == "stderr") return dup(STDERR_FILENO);
    const std::string strPath = p_strTarget == "null" ? "/dev/null" : p_strTarget;
    int fd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write the library's output to " + strPath + ": " +
                                 strerror(errno));
    return fd;
}

}  // namespace

void routeLibraryOutput(const std::string& p_strTarget) {
    if (p_strTarget == "stdout") return;
    int fdTarget = openTarget(p_strTarget);
    fflush(stdout);
    // The duplicate is taken before dup2 replaces descriptor 1, so it still reaches the original
    // standard output. stdout was flushed first so that pending text lands there and not in the
    // log.
    int fdAnswers = dup(STDOUT_FILENO);
    FILE* pAnswers = fdAnswers < 0 ? nullptr : fdopen(fdAnswers, "w");
    if (!pAnswers || dup2(fdTarget, STDOUT_FILENO) < 0) {
        close(fdTarget);
        throw std::runtime_error(std::string("cannot separate the library's output: ") +
                                 strerror(errno));
    }
    // After dup2, descriptor 1 refers to the same file, so this extra descriptor is no longer
    // needed.
    close(fdTarget);
    // Line by line, so that a log read while the camera runs is up to date.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    g_pAnswers = pAnswers;
    g_strLibraryOutput = p_strTarget == "null" ? "/dev/null" : p_strTarget;
}

const std::string& libraryOutput() {
    return g_strLibraryOutput;
}

FILE* answers() {
    return g_pAnswers ? g_pAnswers : stdout;
}

void flushAnswers() {
    fflush(answers());
}

std::string paint(FILE* p_pStream, Colour p_eColour, const std::string& p_strText) {
    // Read once on the first call; later changes to NO_COLOR have no effect.
    static const bool s_bAllowed = getenv("NO_COLOR") == nullptr;
    if (p_eColour == Colour::kNone || !s_bAllowed || !isatty(fileno(p_pStream))) return p_strText;
    const char* szCode = p_eColour == Colour::kRed      ? "\033[31m"
                         : p_eColour == Colour::kYellow ? "\033[33m"
                                                        : "\033[1m";
    return szCode + p_strText + "\033[0m";
}

}  // namespace simout
