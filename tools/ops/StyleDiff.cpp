// SPDX-License-Identifier: Apache-2.0
#include "ops/StyleDiff.h"

#include <algorithm>
#include <sstream>

#include "LibraryFacts.h"

namespace stylediff {

namespace {

// Past this many cells the table of common lengths costs more than a style diff is worth.
constexpr size_t kMaxCells = size_t{4} << 20;

std::vector<std::string> split(const std::string& p_strText) {
    std::vector<std::string> vecLines;
    std::istringstream objIn(p_strText);
    std::string strLine;
    while (std::getline(objIn, strLine))
        vecLines.push_back(strLine);
    return vecLines;
}

using Lines = std::vector<std::string>;

// The middle parts [p_nFrom, p_nATo) of A and [p_nFrom, p_nBTo) of B by longest common
// subsequence, appended to p_vecOut.
void middle(const Lines& A, const Lines& B, size_t p_nFrom, size_t p_nATo, size_t p_nBTo,
            std::vector<DiffLine>& p_vecOut) {
    size_t n = p_nATo - p_nFrom, m = p_nBTo - p_nFrom;
    if ((n + 1) * (m + 1) > kMaxCells) {
        for (size_t i = 0; i < n; ++i)
            p_vecOut.push_back({"-", A[p_nFrom + i]});
        for (size_t j = 0; j < m; ++j)
            p_vecOut.push_back({"+", B[p_nFrom + j]});
        return;
    }
    // aLen[i][j]: the common length of A's lines from i and B's from j.
    std::vector<unsigned> aLen((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> unsigned& { return aLen[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = A[p_nFrom + i] == B[p_nFrom + j] ? at(i + 1, j + 1) + 1
                                                        : std::max(at(i + 1, j), at(i, j + 1));
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && A[p_nFrom + i] == B[p_nFrom + j]) {
            p_vecOut.push_back({"=", A[p_nFrom + i]});
            ++i, ++j;
        } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
            p_vecOut.push_back({"-", A[p_nFrom + i++]});
        } else {
            p_vecOut.push_back({"+", B[p_nFrom + j++]});
        }
    }
}

}  // namespace

std::string printed(const std::string& p_strDocument) {
    TiXmlDocument objDoc;
    if (!luxtune::xmlLoadMem(objDoc, p_strDocument.c_str(), TIXML_ENCODING_UTF8)) return "";
    return luxtune::getXmlString(objDoc);
}

std::vector<DiffLine> lines(const std::string& p_strBefore, const std::string& p_strAfter) {
    Lines A = split(p_strBefore), B = split(p_strAfter);
    size_t nStart = 0;
    while (nStart < A.size() && nStart < B.size() && A[nStart] == B[nStart])
        ++nStart;
    size_t nEnd = 0;  // common lines at the end, after the common start
    while (nEnd < A.size() - nStart && nEnd < B.size() - nStart &&
           A[A.size() - 1 - nEnd] == B[B.size() - 1 - nEnd])
        ++nEnd;
    std::vector<DiffLine> vecOut;
    for (size_t i = 0; i < nStart; ++i)
        vecOut.push_back({"=", A[i]});
    middle(A, B, nStart, A.size() - nEnd, B.size() - nEnd, vecOut);
    for (size_t i = A.size() - nEnd; i < A.size(); ++i)
        vecOut.push_back({"=", A[i]});
    return vecOut;
}

}  // namespace stylediff
