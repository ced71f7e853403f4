// SPDX-License-Identifier: Apache-2.0
// The settings a UI style document describes: one element per setting with "id", "value",
// "type" ("range" with "min" and "max", "list" with option children carrying "index", or
// "hidden") and a "label".
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SensorDef.h"

using Json = nlohmann::json;

// An entry of a menu: its value and the label shown for it.
struct MenuEntry {
    int value = 0;
    std::string label;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MenuEntry, value, label)

struct StyleSetting {
    u32 nId = 0;
    std::string strType;
    std::string strLabel;
    bool bHasValue = false;
    int nValue = 0;
    bool bHasRange = false;
    int nMin = 0;
    int nMax = 0;
    std::vector<MenuEntry> vecOptions;
};

using StyleSettings = std::map<u32, StyleSetting>;

// Every element with an "id" attribute, by id; an unreadable text gives none.
StyleSettings parseStyle(const std::string& p_strText);
