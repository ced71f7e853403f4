// SPDX-License-Identifier: Apache-2.0
// The settings server's access log: one line per request in the Common Log Format, with the
// time the request took appended (as web servers' combined formats do), to a file or standard
// error.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "http/Transport.h"

class AccessLog {
  public:
    // p_strWhere: a file (appended to), "-" for standard error, "" for no log. Null with
    // p_strWhy when the file cannot be opened.
    static std::unique_ptr<AccessLog> open(const std::string& p_strWhere, std::string& p_strWhy);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    // ADDR - USER [dd/Mon/yyyy:HH:MM:SS +0000] "METHOD TARGET VERSION" STATUS BYTES SECONDS
    void line(const http::Request& p_stRequest, const std::string& p_strUser, int p_nStatus,
              size_t p_nBytes, std::chrono::steady_clock::duration p_dTook);

  private:
    explicit AccessLog(FILE* p_pFile, bool p_bOwned) : m_pFile(p_pFile), m_bOwned(p_bOwned) {}

    FILE* m_pFile;
    bool m_bOwned;
    std::mutex m_mtx;
};

// One line as the log writes it (without its line end), for the log and its tests.
std::string accessLogLine(const http::Request& p_stRequest, const std::string& p_strUser,
                          int p_nStatus, size_t p_nBytes,
                          std::chrono::steady_clock::duration p_dTook, time_t p_tNow);
