// SPDX-License-Identifier: Apache-2.0
#include "TestCert.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    // unique_ptr calls the deleter only for a non-null pointer, so fclose never gets null.
    void operator()(FILE* p) const { fclose(p); }
};
using File = std::unique_ptr<FILE, FileCloser>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

// A file for writing that only its owner may read.
File privateFile(const std::string& p_strPath) {
    // Mode 0600 is given at creation, so the key is never readable by others in between. open
    // applies the mode only to a new file, though; an existing file keeps its mode and is just
    // truncated. O_CLOEXEC keeps the descriptor out of forked and executed children.
    int nFd = open(p_strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (nFd < 0) return File(nullptr);
    FILE* pFile = fdopen(nFd, "w");
    // On failure the descriptor is closed here, since no FILE owns it.
    if (!pFile) close(nFd);
    return File(pFile);
}

bool addName(X509* p_pCert, const char* p_szName) {
    X509_NAME* pName = X509_get_subject_name(p_pCert);
    // Length -1 makes OpenSSL take the string's length, and location -1 appends. Copying the
    // subject into the issuer makes the certificate self-issued.
    return X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC,
                                      reinterpret_cast<const unsigned char*>(p_szName), -1, -1,
                                      0) == 1 &&
           X509_set_issuer_name(p_pCert, pName) == 1;
}

bool addAltName(X509* p_pCert) {
    X509V3_CTX stCtx;
    X509V3_set_ctx_nodb(&stCtx);
    // The certificate is both issuer and subject in the context, and no config database is used. A
    // client checks an IP address against this subjectAltName entry.
    X509V3_set_ctx(&stCtx, p_pCert, p_pCert, nullptr, nullptr, 0);
    X509_EXTENSION* pExt =
        X509V3_EXT_conf_nid(nullptr, &stCtx, NID_subject_alt_name, "IP:127.0.0.1");
    if (!pExt) return false;
    bool bAdded = X509_add_ext(p_pCert, pExt, -1) == 1;
    X509_EXTENSION_free(pExt);
    return bAdded;
}

Cert signedCert(EVP_PKEY* p_pKey) {
    Cert pCert(X509_new(), X509_free);
    // Version value 2 is X.509 v3, since the field counts from 0. Validity runs from one hour
    // before now to 24 hours after, and the signature uses SHA-256 with the key itself. If any
    // step fails, pCert's destructor frees the partial certificate.
    if (!pCert || X509_set_version(pCert.get(), 2) != 1 ||
        ASN1_INTEGER_set(X509_get_serialNumber(pCert.get()), 1) != 1 ||
        !X509_gmtime_adj(X509_getm_notBefore(pCert.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(pCert.get()), 24 * 3600) ||
        X509_set_pubkey(pCert.get(), p_pKey) != 1 || !addName(pCert.get(), "127.0.0.1") ||
        !addAltName(pCert.get()) || X509_sign(pCert.get(), p_pKey, EVP_sha256()) == 0)
        return Cert(nullptr, X509_free);
    return pCert;
}

}  // namespace

bool writeSelfSignedCert(const std::string& p_strCertFile, const std::string& p_strKeyFile) {
    // P-256 EC key; a failed generation yields null.
    Key pKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    if (!pKey) return false;
    Cert pCert = signedCert(pKey.get());
    // Both files are opened, created or truncated, even when the certificate failed, so a false
    // result can leave empty files. The null cipher writes the key unencrypted. The files are
    // flushed and closed only when the File objects are destroyed at return.
    File pKeyOut = privateFile(p_strKeyFile);
    File pCertOut(fopen(p_strCertFile.c_str(), "w"));
    return pCert && pKeyOut && pCertOut &&
           PEM_write_PrivateKey(pKeyOut.get(), pKey.get(), nullptr, nullptr, 0, nullptr, nullptr) ==
               1 &&
           PEM_write_X509(pCertOut.get(), pCert.get()) == 1;
}
