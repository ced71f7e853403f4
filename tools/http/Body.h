// SPDX-License-Identifier: Apache-2.0
// What a request to the settings server carries: its JSON body, read field by field, and the
// error that turns into a 4xx answer.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "ops/Results.h"

// A request that cannot be served as sent; nothing was changed.
class HttpError : public std::runtime_error {
  public:
    HttpError(int p_nStatus, const std::string& p_strMessage)
        : std::runtime_error(p_strMessage), m_nStatus(p_nStatus) {}
    int status() const { return m_nStatus; }

  private:
    int m_nStatus;
};

namespace webapi {

// The body as a JSON object (an empty body is {}); 400 when it is not one, when it nests arrays
// and objects deeper than 64 levels or when it holds a field other than p_lstFields.
Json objectBody(const std::string& p_strBody, std::initializer_list<const char*> p_lstFields);
// A field, or 400 saying what it should have been. The optional forms answer false when the
// field is absent.
long long intField(const Json& p_objBody, const char* p_szName, long long p_nMin, long long p_nMax);
bool optionalInt(const Json& p_objBody, const char* p_szName, long long p_nMin, long long p_nMax,
                 long long& p_nValue);
bool optionalBool(const Json& p_objBody, const char* p_szName, bool& p_bValue);
std::string stringField(const Json& p_objBody, const char* p_szName, size_t p_nMaxLength);
bool optionalString(const Json& p_objBody, const char* p_szName, size_t p_nMaxLength,
                    std::string& p_strValue);
// A number in a path or query, or 400/404 (p_nNotFound) when it is not one in range.
long long pathNumber(const std::string& p_strWord, long long p_nMin, long long p_nMax,
                     const char* p_szWhat, int p_nNotFound);

}  // namespace webapi
