// SPDX-License-Identifier: Apache-2.0
// A client of the simulated camera's JSON API (luxtune-sim serve): reads a key, sets it, reads it
// back, and finds the set in the trace of what the ISP received.
//
//   example_api_client URL [KEY VALUE]     e.g. http://127.0.0.1:8080 brightness 70
//
// Exits 0 when the camera took the value and the ISP received it, 1 otherwise (said why).
#include <httplib.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

using nlohmann::json;

namespace {

constexpr int kChannel = 1;
constexpr int kMaxTracePages = 100;  // 2000 calls a page: far more than a fresh server logs

json answerOf(const httplib::Result& p_objResult, const std::string& p_strWhat) {
    if (!p_objResult)
        throw std::runtime_error(p_strWhat + ": " + httplib::to_string(p_objResult.error()));
    json objAnswer = json::parse(p_objResult->body, nullptr, false);
    if (p_objResult->status != 200 || objAnswer.is_discarded())
        throw std::runtime_error(p_strWhat + ": HTTP " + std::to_string(p_objResult->status) + " " +
                                 p_objResult->body);
    return objAnswer;
}

json get(httplib::Client& p_objClient, const std::string& p_strPath) {
    return answerOf(p_objClient.Get(p_strPath), "GET " + p_strPath);
}

json post(httplib::Client& p_objClient, const std::string& p_strPath, const json& p_objBody) {
    return answerOf(p_objClient.Post(p_strPath, p_objBody.dump(), "application/json"),
                    "POST " + p_strPath);
}

std::string channelPath(const std::string& p_strRest) {
    return "/api/channels/" + std::to_string(kChannel) + p_strRest;
}

// The key's value in the current scheme, and its table name.
int readKey(httplib::Client& p_objClient, const std::string& p_strKey, std::string& p_strName) {
    json objKey = get(p_objClient, channelPath("/values?keys=" + p_strKey)).at("keys").at(0);
    if (!objKey.at("ok").get<bool>()) throw std::runtime_error(p_strKey + " could not be read");
    p_strName = objKey.at("name").get<std::string>();
    return objKey.at("value").get<int>();
}

void setKey(httplib::Client& p_objClient, const std::string& p_strKey, int p_nValue) {
    json objAnswer =
        post(p_objClient, channelPath("/values"), {{"values", {{p_strKey, p_nValue}}}});
    int nStatus = objAnswer.at("result").at("keys").at(0).at("status").get<int>();
    printf("%s set to %d: status %d, %zu ISP call(s)\n", p_strKey.c_str(), p_nValue, nStatus,
           objAnswer.at("isp").size());
    if (nStatus != 0) throw std::runtime_error("the library refused the value");
}

// The latest set of the key the ISP received, read page by page from the start of the trace.
json lastSetInTrace(httplib::Client& p_objClient, const std::string& p_strName) {
    json objFound;
    long long nCursor = 0;
    for (int nPage = 0; nPage < kMaxTracePages; ++nPage) {
        json objPage = get(p_objClient, "/api/trace?since=" + std::to_string(nCursor));
        for (const json& objCall : objPage.at("calls")) {
            if (objCall.at("name") == p_strName && objCall.at("option") == "set")
                objFound = objCall;
        }
        nCursor = objPage.at("next").get<long long>();
        if (!objPage.at("more").get<bool>()) break;
    }
    return objFound;
}

void run(const std::string& p_strUrl, const std::string& p_strKey, int p_nValue) {
    httplib::Client objClient(p_strUrl);
    objClient.set_connection_timeout(5);
    objClient.set_read_timeout(15);
    json objStatus = get(objClient, "/api/status");
    printf("device %s, channel %d\n", objStatus.at("device").at("name").get<std::string>().c_str(),
           kChannel);
    std::string strName;
    printf("%s = %d\n", p_strKey.c_str(), readKey(objClient, p_strKey, strName));
    setKey(objClient, p_strKey, p_nValue);
    int nNow = readKey(objClient, p_strKey, strName);
    printf("%s = %d\n", p_strKey.c_str(), nNow);
    if (nNow != p_nValue) throw std::runtime_error("the scheme does not hold the value set");
    json objCall = lastSetInTrace(objClient, strName);
    if (objCall.is_null() || objCall.at("value").get<int>() != p_nValue)
        throw std::runtime_error("the ISP did not receive the value");
    printf("ISP received cmd %d (%s) set %d: status %d\n", objCall.at("cmd").get<int>(),
           strName.c_str(), objCall.at("value").get<int>(), objCall.at("status").get<int>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        fprintf(stderr, "usage: %s URL [KEY VALUE]   (e.g. http://127.0.0.1:8080 brightness 70)\n",
                argv[0]);
        return 2;
    }
    try {
        run(argv[1], argc == 4 ? argv[2] : "brightness", argc == 4 ? std::stoi(argv[3]) : 70);
    } catch (const std::exception& e) {
        fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
