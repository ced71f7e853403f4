// SPDX-License-Identifier: Apache-2.0
// A read-only look at a controller's private state for the project's own tools: the schemes as
// the controller holds them, how its scheduler selects a scheme and the parameter layout. The
// snapshot is taken inside the library, under the controller's own locks, so that a tool never
// takes them. Neither installed nor exported: the tools link the static core.
#pragma once

#include <vector>

#include "ISensorController.h"

namespace luxtune {

struct ControllerInspection {
    bool bHasSchemes = false;        // the scheme arrays exist (from a successful init to uinit)
    u32 nSchemeSum = 0;              // user schemes (0 without arrays); the factory slice follows
    bool bSchemeByTime = false;      // the scheduler selects by time window
    bool bSchemeByDayNight = false;  // the scheduler selects by day/night
    bool bLprScheme = false;         // by time window, else by the day/night pair
    u32 nLayoutVersion = 0;          // the parameter layout the version file records
    // Each scheme's records in order, the factory slice last; filled only when asked for.
    std::vector<std::vector<KeyVal>> vecSchemes;
};

// The controller as it stands, read in one hold of its scheme lock; with p_bSchemes also every
// scheme's records.
ControllerInspection inspectController(ISensorController& p_objController, bool p_bSchemes);
// One scheme's records as the controller holds them (the factory slice is scheme nSchemeSum);
// none without arrays or past the factory slice.
std::vector<KeyVal> inspectScheme(ISensorController& p_objController, u32 p_nScheme);

}  // namespace luxtune
