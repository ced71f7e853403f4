// SPDX-License-Identifier: Apache-2.0
// SOAP 1.2 requests as ONVIF clients send them, with a WS-Security UsernameToken computed here
// (OpenSSL), independently of the service's own code.
#pragma once

#include <openssl/evp.h>

#include <ctime>
#include <string>

namespace onviftest {

inline constexpr const char* kTds = "http://www.onvif.org/ver10/device/wsdl";
inline constexpr const char* kTrt = "http://www.onvif.org/ver10/media/wsdl";
inline constexpr const char* kTimg = "http://www.onvif.org/ver20/imaging/wsdl";

inline std::string base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

inline std::string sha1(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), size);
}

inline std::string isoTime(std::time_t when) {
    char text[32];
    std::tm tm{};
    gmtime_r(&when, &tm);
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
    return text;
}

struct Token {
    std::string user;
    std::string password;
    std::string nonce;  // raw bytes
    std::string created;
    std::string type = "PasswordDigest";
};

// The wsse:Security header block of a token, as the npm client writes it.
inline std::string security(const Token& t) {
    const std::string digest =
        t.type == "PasswordDigest" ? base64(sha1(t.nonce + t.created + t.password)) : t.password;
    return "<Security s:mustUnderstand=\"1\" xmlns=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-wssecurity-secext-1.0.xsd\"><UsernameToken><Username>" +
           t.user +
           "</Username><Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-username-token-profile-1.0#" +
           t.type + "\">" + digest +
           "</Password><Nonce EncodingType=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-soap-message-security-1.0#Base64Binary\">" +
           base64(t.nonce) +
           "</Nonce><Created xmlns=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-wssecurity-utility-1.0.xsd\">" +
           t.created + "</Created></UsernameToken></Security>";
}

// An envelope around one operation element; `header` goes into s:Header when given.
inline std::string envelope(const std::string& operation, const std::string& header = "") {
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">" +
           (header.empty() ? std::string() : "<s:Header>" + header + "</s:Header>") + "<s:Body>" +
           operation + "</s:Body></s:Envelope>";
}

// <Name xmlns="ns">inner</Name>
inline std::string op(const char* name, const char* ns, const std::string& inner = "") {
    return std::string("<") + name + " xmlns=\"" + ns + "\">" + inner + "</" + name + ">";
}

// "<env:Value>ter:X</env:Value>": the fault's subcode as the answer writes it.
inline std::string faultValue(const std::string& code) {
    return "<env:Value>" + code + "</env:Value>";
}

}  // namespace onviftest
