// SPDX-License-Identifier: Apache-2.0
// A self-signed certificate for 127.0.0.1 and its key, made with OpenSSL for a test that serves
// over TLS: nothing shipped, nothing fetched.
#pragma once

#include <string>

// Writes the certificate to p_strCertFile and the unencrypted key to p_strKeyFile (mode 0600),
// both PEM; false when OpenSSL or a file failed.
bool writeSelfSignedCert(const std::string& p_strCertFile, const std::string& p_strKeyFile);
