// SPDX-License-Identifier: Apache-2.0
// The version line of --version: the project's, and the parameter layout version the library
// writes to its version file (scheme files of another layout are rebuilt).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "ControllerInspection.h"
#include "ISensorController.h"
#include "Version.h"

namespace {

// The layout is a controller's; constructing one may print, which --version keeps to itself.
u32 layoutVersion() {
    fflush(stdout);
    int fdSaved = dup(STDOUT_FILENO);
    int fdNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fdNull >= 0) dup2(fdNull, STDOUT_FILENO);
    u32 nVersion = 0;
    {
        ISensorController objController;
        nVersion = luxtune::inspectController(objController, false).nLayoutVersion;
    }
    fflush(stdout);
    if (fdSaved >= 0) dup2(fdSaved, STDOUT_FILENO);
    if (fdSaved >= 0) close(fdSaved);
    if (fdNull >= 0) close(fdNull);
    return nVersion;
}

}  // namespace

std::string simVersionText() {
    return std::string("luxtune-sim ") + LUXTUNE_VERSION + ", parameter layout " +
           std::to_string(layoutVersion()) + "\n";
}
