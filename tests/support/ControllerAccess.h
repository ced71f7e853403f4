// SPDX-License-Identifier: Apache-2.0
// The tests reach a controller's private state through the library's inspection interface.
#pragma once

#include "internal/ControllerInternals.h"

using Access = luxtune::ControllerInternals;
