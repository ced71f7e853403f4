// SPDX-License-Identifier: Apache-2.0
// A style document before and after a step that rewrites it (the diversity merge, the ISP's
// adaptation), line by line in TinyXML's printed form so that layout alone never differs.
#pragma once

#include <string>
#include <vector>

#include "ops/Results.h"

struct DiffLine {
    std::string op;  // "=" in both, "-" only before, "+" only after
    std::string line;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DiffLine, op, line)

namespace stylediff {

// The document in TinyXML's printed form, or "" when it does not parse.
std::string printed(const std::string& p_strDocument);
// The lines of p_strBefore and p_strAfter as a shortest edit. Texts too long for that are shown
// as their common start and end around the middle removed and added whole.
std::vector<DiffLine> lines(const std::string& p_strBefore, const std::string& p_strAfter);

}  // namespace stylediff
