// SPDX-License-Identifier: Apache-2.0
// The session memo of a persistent root, kept as JSON in the root between runs.
#pragma once

#include <string>

#include "session/Camera.h"

// Fills the memo from the file; false (memo untouched) when there is none or it is unreadable.
bool loadMemo(const std::string& p_strPath, SimCamera::Memo& p_stMemo);
void saveMemo(const std::string& p_strPath, const SimCamera::Memo& p_stMemo);
