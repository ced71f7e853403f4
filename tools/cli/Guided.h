// SPDX-License-Identifier: Apache-2.0
// The guided run: a short tour of one device, told through the prompt's own commands.
#pragma once

#include "cli/Shell.h"

int runGuidedTour(SimCamera& p_objCamera, SimShell& p_objShell);
