// SPDX-License-Identifier: Apache-2.0
#include "http/Body.h"

#include <cerrno>
#include <cstdlib>

namespace webapi {

namespace {

// Returns null for an absent member, so callers can tell absent from present without a second
// lookup.
const Json* field(const Json& p_objBody, const char* p_szName) {
    auto it = p_objBody.find(p_szName);
    return it == p_objBody.end() ? nullptr : &*it;
}

std::string range(long long p_nMin, long long p_nMax) {
    return std::to_string(p_nMin) + " to " + std::to_string(p_nMax);
}

constexpr int kMaxNesting = 64;  // arrays and objects inside one another

// The parser keeps its own stack, but copying, comparing or printing a value recurses once a
// level: a body of 64 KiB can nest 32 000 deep and overflow the stack. Brackets inside strings
// do not count.
void checkNesting(const std::string& p_strBody) {
    // Counts open brackets in one pass over the raw text. A closing bracket at depth 0 is ignored,
    // so the depth never goes negative. For example, "[[1]]" reaches depth 2.
    int nDepth = 0;
    bool bInString = false;
    for (size_t i = 0; i < p_strBody.size(); ++i) {
        char c = p_strBody[i];
        if (bInString) {
            if (c == '\\') {
                // Skipping the character after a backslash keeps an escaped quote from ending the
                // string. In "a\"[" the bracket is still inside the string and is not counted.
                ++i;  // the escaped character, a quote included
            } else if (c == '"') {
                bInString = false;
            }
        } else if (c == '"') {
            bInString = true;
        } else if (c == '[' || c == '{') {
            if (++nDepth > kMaxNesting)
                throw HttpError(400, "the body is nested deeper than " +
                                         std::to_string(kMaxNesting) + " levels");
        } else if ((c == ']' || c == '}') && nDepth > 0) {
            --nDepth;
        }
    }
}

}  // namespace

Json objectBody(const std::string& p_strBody, std::initializer_list<const char*> p_lstFields) {
    // An empty body counts as an object with no fields.
    if (p_strBody.empty()) return Json::object();
    // The depth is checked on the text before parsing, so a value nested too deeply is never
    // built.
    checkNesting(p_strBody);
    // With exceptions turned off, bad input gives a discarded value instead of a thrown parse
    // error.
    Json objBody = Json::parse(p_strBody, nullptr, false);
    if (objBody.is_discarded()) throw HttpError(400, "the body is not JSON");
    if (!objBody.is_object()) throw HttpError(400, "the body must be a JSON object");
    // Every member name must be one of p_lstFields. The list of expected names is only used in the
    // message. For example, fields {"a", "b"} and member "c" give: unknown field "c"; expected
    // "a", "b".
    for (const auto& [strName, objValue] : objBody.items()) {
        bool bKnown = false;
        std::string strExpected;
        for (const char* szField : p_lstFields) {
            bKnown = bKnown || strName == szField;
            strExpected += std::string(strExpected.empty() ? "" : ", ") + "\"" + szField + "\"";
        }
        if (!bKnown)
            throw HttpError(400, "unknown field \"" + strName + "\"" +
                                     (strExpected.empty() ? "; no field is expected"
                                                          : "; expected " + strExpected));
    }
    return objBody;
}

bool optionalInt(const Json& p_objBody, const char* p_szName, long long p_nMin, long long p_nMax,
                 long long& p_nValue) {
    const Json* pField = field(p_objBody, p_szName);
    if (!pField) return false;
    if (!pField->is_number_integer())
        throw HttpError(400, std::string("\"") + p_szName + "\" must be a whole number");
    // An unsigned value above p_nMax may not fit in a long long, so it is replaced by p_nMax + 1,
    // which the range check below then rejects. For example, 18446744073709551615 with a maximum
    // of 100 becomes 101. Any other integer is read as a long long.
    long long nValue = pField->is_number_unsigned() && pField->get<unsigned long long>() >
                                                           static_cast<unsigned long long>(p_nMax)
                           ? p_nMax + 1
                           : pField->get<long long>();
    if (nValue < p_nMin || nValue > p_nMax)
        throw HttpError(400, std::string("\"") + p_szName + "\" must be " + range(p_nMin, p_nMax));
    p_nValue = nValue;
    return true;
}

long long intField(const Json& p_objBody, const char* p_szName, long long p_nMin,
                   long long p_nMax) {
    long long nValue = 0;
    // The required form reuses the optional one and turns an absent field into a 400.
    if (!optionalInt(p_objBody, p_szName, p_nMin, p_nMax, nValue))
        throw HttpError(400, std::string("\"") + p_szName + "\" is missing");
    return nValue;
}

bool optionalBool(const Json& p_objBody, const char* p_szName, bool& p_bValue) {
    const Json* pField = field(p_objBody, p_szName);
    if (!pField) return false;
    if (!pField->is_boolean())
        throw HttpError(400, std::string("\"") + p_szName + "\" must be true or false");
    p_bValue = pField->get<bool>();
    return true;
}

bool optionalString(const Json& p_objBody, const char* p_szName, size_t p_nMaxLength,
                    std::string& p_strValue) {
    const Json* pField = field(p_objBody, p_szName);
    if (!pField) return false;
    if (!pField->is_string())
        throw HttpError(400, std::string("\"") + p_szName + "\" must be a text");
    // A reference avoids copying the string before its length is checked. The limit counts bytes,
    // not characters.
    const std::string& strValue = pField->get_ref<const std::string&>();
    if (strValue.size() > p_nMaxLength)
        throw HttpError(400, std::string("\"") + p_szName + "\" is longer than " +
                                 std::to_string(p_nMaxLength) + " bytes");
    p_strValue = strValue;
    return true;
}

std::string stringField(const Json& p_objBody, const char* p_szName, size_t p_nMaxLength) {
    std::string strValue;
    if (!optionalString(p_objBody, p_szName, p_nMaxLength, strValue))
        throw HttpError(400, std::string("\"") + p_szName + "\" is missing");
    return strValue;
}

long long pathNumber(const std::string& p_strWord, long long p_nMin, long long p_nMax,
                     const char* p_szWhat, int p_nNotFound) {
    char* pEnd = nullptr;
    // errno is cleared first so that an ERANGE afterwards can only come from this strtoll.
    errno = 0;
    long long nValue = strtoll(p_strWord.c_str(), &pEnd, 10);
    // An empty word, trailing characters ("12a") or a value outside long long gives 400. A
    // well-formed number out of range gets p_nNotFound instead, such as 404 for a missing item.
    if (p_strWord.empty() || *pEnd != '\0' || errno == ERANGE)
        throw HttpError(400, std::string(p_szWhat) + " '" + p_strWord + "' is not a number");
    if (nValue < p_nMin || nValue > p_nMax)
        throw HttpError(p_nNotFound, std::string("no ") + p_szWhat + " " + p_strWord + " (" +
                                         range(p_nMin, p_nMax) + ")");
    return nValue;
}

}  // namespace webapi
