// SPDX-License-Identifier: Apache-2.0
// The settings server's OpenAPI document kept true: it names every route the server dispatches
// and no other, with the methods each path takes, and what the server answers to its GETs has
// a status and a body the document allows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HttpAuth.h"
#include "SimServer.h"
#include "ZqSim.h"

using json = nlohmann::json;
using testing::HasSubstr;
using testing::Not;

namespace {

const char* const kMethods[] = {"get", "put", "post", "delete", "options", "head", "patch"};

std::string upperToLower(std::string p_strText) {
    for (char& c : p_strText)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return p_strText;
}

std::string upper(std::string p_strText) {
    for (char& c : p_strText)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return p_strText;
}

class Server : public SimServer {
  public:
    explicit Server(const std::string& p_strOptions, const std::string& p_strAfter = "")
        : SimServer(std::string(LUXTUNE_SIM_LAUNCHER) + " '" + LUXTUNE_SIM_BINARY + "'",
                    p_strOptions, p_strAfter) {}
    ~Server() {
        int nStatus = stop();
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 128 + SIGTERM)
            << "status " << nStatus;
        EXPECT_THAT(errors(), Not(HasSubstr("Sanitizer")));
        EXPECT_THAT(errors(), Not(HasSubstr("runtime error:")));
    }
    httplib::Client client() const {
        httplib::Client objClient("127.0.0.1", port());
        objClient.set_read_timeout(60, 0);
        return objClient;
    }
};

int statusOf(const httplib::Result& p_objRes) {
    return p_objRes ? p_objRes->status : -1;
}

json parsed(const httplib::Result& p_objRes) {
    return p_objRes ? json::parse(p_objRes->body, nullptr, false) : json();
}

// The document as the server serves it; null when it does not.
json servedDocument(httplib::Client& c) {
    httplib::Result r = c.Get("/api/openapi.json");
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    EXPECT_TRUE(r && r->get_header_value("Content-Type").rfind("application/json", 0) == 0);
    return parsed(r);
}

// Method and path pairs, "GET /api/status".
std::set<std::string> documentedRoutes(const json& p_objDoc) {
    std::set<std::string> setRoutes;
    for (const auto& [strPath, objItem] : p_objDoc.at("paths").items())
        for (const char* szMethod : kMethods)
            if (objItem.contains(szMethod)) setRoutes.insert(upper(szMethod) + " " + strPath);
    return setRoutes;
}

// A path of the document with its parameters filled in: channel 1, key brightness.
std::string concrete(std::string p_strPath) {
    for (const auto& [szName, szValue] : {std::pair{"{channel}", "1"}, {"{key}", "brightness"}}) {
        size_t nAt = p_strPath.find(szName);
        if (nAt != std::string::npos) p_strPath.replace(nAt, strlen(szName), szValue);
    }
    return p_strPath;
}

// What a JSON value breaks of an OpenAPI schema: the parts the document uses (references,
// allOf, type with nullable, enum, bounds, required, properties, items). An object answer may
// hold no property its schema leaves out, so a field the server adds must be documented too.
class SchemaCheck {
  public:
    explicit SchemaCheck(const json& p_objDoc) : m_objDoc(p_objDoc) {}

    std::vector<std::string> problems(const json& p_objValue, const json& p_objSchema) {
        m_vecProblems.clear();
        check(p_objValue, p_objSchema, "$");
        return m_vecProblems;
    }

  private:
    const json& resolved(const json& p_objSchema) const {
        if (!p_objSchema.contains("$ref")) return p_objSchema;
        std::string strRef = p_objSchema["$ref"].get<std::string>();
        return resolved(m_objDoc.at(json::json_pointer(strRef.substr(1))));
    }

    void fail(const std::string& p_strWhere, const std::string& p_strWhat) {
        if (m_vecProblems.size() < 20) m_vecProblems.push_back(p_strWhere + ": " + p_strWhat);
    }

    static bool hasType(const json& v, const std::string& t) {
        if (t == "object") return v.is_object();
        if (t == "array") return v.is_array();
        if (t == "string") return v.is_string();
        if (t == "integer") return v.is_number_integer();
        if (t == "number") return v.is_number();
        if (t == "boolean") return v.is_boolean();
        return false;
    }

    // The properties a schema, or the schemas it joins with allOf, names.
    void namedProperties(const json& p_objSchema, std::set<std::string>& p_setNames) const {
        const json& s = resolved(p_objSchema);
        if (s.contains("properties"))
            for (const auto& [strName, objSub] : s["properties"].items())
                p_setNames.insert(strName);
        if (s.contains("allOf"))
            for (const json& objPart : s["allOf"])
                namedProperties(objPart, p_setNames);
    }

    void check(const json& v, const json& p_objSchema, const std::string& w) {
        const json& s = resolved(p_objSchema);
        if (v.is_null() && s.value("nullable", false)) return;
        if (s.contains("allOf"))
            for (const json& objPart : s["allOf"])
                checkShape(v, resolved(objPart), w);
        if (s.contains("oneOf")) checkOneOf(v, s["oneOf"], w);
        checkShape(v, s, w);
        if (!v.is_object() || !(s.contains("properties") || s.contains("allOf"))) return;
        std::set<std::string> setNames;
        namedProperties(s, setNames);
        for (const auto& [strName, objSub] : v.items())
            if (!setNames.count(strName)) fail(w, "undocumented field \"" + strName + "\"");
    }

    // Exactly one of the alternatives takes the value.
    void checkOneOf(const json& v, const json& p_objAlternatives, const std::string& w) {
        std::vector<std::string> vecBefore = std::move(m_vecProblems);
        int nTaken = 0;
        for (const json& objAlternative : p_objAlternatives) {
            m_vecProblems.clear();
            check(v, objAlternative, w);
            nTaken += m_vecProblems.empty();
        }
        m_vecProblems = std::move(vecBefore);
        if (nTaken != 1) fail(w, "fits " + std::to_string(nTaken) + " of the oneOf schemas");
    }

    void checkShape(const json& v, const json& s, const std::string& w) {
        if (s.contains("type") && !hasType(v, s["type"].get<std::string>()))
            return fail(w, "is not of type " + s["type"].get<std::string>() + ": " + v.dump());
        if (s.contains("enum") &&
            std::find(s["enum"].begin(), s["enum"].end(), v) == s["enum"].end())
            fail(w, v.dump() + " is not one of " + s["enum"].dump());
        if (v.is_number() && s.contains("minimum") && v < s["minimum"]) fail(w, "below minimum");
        if (v.is_number() && s.contains("maximum") && v > s["maximum"]) fail(w, "above maximum");
        if (v.is_object()) {
            for (const json& objName : s.value("required", json::array()))
                if (!v.contains(objName.get<std::string>())) fail(w, "lacks " + objName.dump());
            if (s.contains("properties"))
                for (const auto& [strName, objSub] : s["properties"].items())
                    if (v.contains(strName)) check(v[strName], objSub, w + "." + strName);
        }
        if (v.is_array() && s.contains("items"))
            for (size_t i = 0; i < v.size(); ++i)
                check(v[i], s["items"], w + "[" + std::to_string(i) + "]");
    }

    const json& m_objDoc;
    std::vector<std::string> m_vecProblems;
};

// The schema of an operation's answer with the status, or null when it lists none for it.
json answerSchema(const json& p_objDoc, const json& p_objOperation, int p_nStatus) {
    std::string strStatus = std::to_string(p_nStatus);
    if (!p_objOperation.at("responses").contains(strStatus)) return json();
    json objAnswer = p_objOperation["responses"][strStatus];
    if (objAnswer.contains("$ref")) {
        std::string strRef = objAnswer["$ref"].get<std::string>();
        objAnswer = p_objDoc.at(json::json_pointer(strRef.substr(1)));
    }
    return objAnswer.at("content").at("application/json").at("schema");
}

// One request to a running server, named by the document's path for it.
struct Exchange {
    const char* method;
    const char* path;    // as the document writes it
    std::string target;  // as sent, query included
    std::string body;
    int status;  // what the server is expected to answer
};

httplib::Result sent(httplib::Client& c, const Exchange& x) {
    if (x.method == std::string("POST")) return c.Post(x.target, x.body, "application/json");
    if (x.method == std::string("DELETE")) return c.Delete(x.target);
    return c.Get(x.target);
}

// The body sent fits the operation's request schema when the server takes it; the status answered
// is one the operation lists, and the body answered fits the schema listed with it.
void expectDocumented(httplib::Client& c, const json& p_objDoc, const Exchange& x) {
    SCOPED_TRACE(std::string(x.method) + " " + x.target + " " + x.body);
    json::json_pointer objAt = json::json_pointer("/paths") / x.path / upperToLower(x.method);
    ASSERT_TRUE(p_objDoc.contains(objAt)) << "not in the document";
    const json& objOperation = p_objDoc.at(objAt);
    SchemaCheck objCheck(p_objDoc);
    // What the server takes, the document allows.
    if (!x.body.empty() && x.status == 200) {
        json objBodySchema = objOperation.at(json::json_pointer("/requestBody/content") /
                                             "application/json" / "schema");
        EXPECT_THAT(objCheck.problems(json::parse(x.body), objBodySchema), testing::IsEmpty());
    }
    httplib::Result r = sent(c, x);
    ASSERT_TRUE(r);
    EXPECT_EQ(x.status, r->status) << r->body.substr(0, 500);
    json objSchema = answerSchema(p_objDoc, objOperation, r->status);
    ASSERT_FALSE(objSchema.is_null()) << "the document lists no " << r->status << " for it";
    json objBody = json::parse(r->body, nullptr, false);
    ASSERT_FALSE(objBody.is_discarded()) << r->body.substr(0, 500);
    EXPECT_THAT(objCheck.problems(objBody, objSchema), testing::IsEmpty());
}

}  // namespace

// The document the server serves is the source file the OpenAPI validator checks, and the
// index it links from lists exactly the routes the document describes.
TEST(OpenApi, TheIndexAndTheDocumentNameTheSameRoutes) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    json objDoc = servedDocument(c);
    std::ifstream objSource(LUXTUNE_OPENAPI_DOCUMENT);
    EXPECT_EQ(json::parse(objSource, nullptr, false), objDoc) << LUXTUNE_OPENAPI_DOCUMENT;
    ASSERT_TRUE(objDoc.contains("paths"));

    httplib::Result r = c.Get("/api");
    ASSERT_TRUE(r && r->status == 200);
    json objIndex = parsed(r);
    EXPECT_EQ("/api/openapi.json", objIndex["openapi"]);
    std::set<std::string> setIndexed;
    for (const json& objRoute : objIndex["routes"]) {
        std::string strRoute =
            objRoute["method"].get<std::string>() + " " + objRoute["path"].get<std::string>();
        EXPECT_TRUE(setIndexed.insert(strRoute).second) << "listed twice: " << strRoute;
    }
    EXPECT_EQ(documentedRoutes(objDoc), setIndexed);
    EXPECT_TRUE(setIndexed.count("GET /api/openapi.json") && setIndexed.count("GET /api"));
}

// The dispatcher itself, asked with a method no route takes, says which methods each
// documented path takes (405 with Allow): they are the ones the document lists for it.
TEST(OpenApi, EveryDocumentedPathTakesTheDocumentedMethods) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    json objDoc = servedDocument(c);
    ASSERT_TRUE(objDoc.contains("paths"));
    for (const auto& [strPath, objItem] : objDoc["paths"].items()) {
        SCOPED_TRACE(strPath);
        std::set<std::string> setDocumented;
        for (const char* szMethod : kMethods)
            if (objItem.contains(szMethod)) setDocumented.insert(upper(szMethod));
        httplib::Result r = c.Patch(concrete(strPath), "{}", "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(405, r->status) << r->body;
        std::set<std::string> setAllowed;
        std::istringstream objAllow(r->get_header_value("Allow"));
        for (std::string strMethod; std::getline(objAllow >> std::ws, strMethod, ',');)
            setAllowed.insert(strMethod);
        EXPECT_EQ(setDocumented, setAllowed);
    }
    EXPECT_EQ(404, statusOf(c.Get("/api/no-such-route")));
}

// Every documented GET without a body, as a client first calls it, and a table of requests
// the server refuses: each status is one the document lists, each body fits its schema.
TEST(OpenApi, EveryGetAnswersAsDocumented) {
    Server s("--device dome");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    json objDoc = servedDocument(c);
    ASSERT_TRUE(objDoc.contains("paths"));
    // Some calls and notifications in the trace, and a fault, so that lists are not empty.
    ASSERT_EQ(200, statusOf(c.Post("/api/channels/1/text", R"j({"text":"(34,61)"})j",
                                   "application/json")));
    ASSERT_EQ(200,
              statusOf(c.Post("/api/faults", R"j({"isp":{"cmd":34,"option":"set","status":-5}})j",
                              "application/json")));
    int nGets = 0;
    for (const auto& [strPath, objItem] : objDoc["paths"].items()) {
        if (!objItem.contains("get") || objItem["get"].contains("requestBody")) continue;
        ++nGets;
        expectDocumented(c, objDoc, {"GET", strPath.c_str(), concrete(strPath), "", 200});
    }
    EXPECT_GE(nGets, 10);

    const Exchange kRefused[] = {
        {"GET", "/api/channels/{channel}/style", "/api/channels/9/style", "", 404},
        {"GET", "/api/channels/{channel}/keys", "/api/channels/one/keys", "", 400},
        {"GET", "/api/channels/{channel}/ranges/{key}", "/api/channels/1/ranges/no_such_key", "",
         400},
        {"GET", "/api/channels/{channel}/ranges/{key}", "/api/channels/1/ranges/65535", "", 404},
        {"GET", "/api/channels/{channel}/values", "/api/channels/1/values?keys=brightness,nokey",
         "", 400},
        {"GET", "/api/trace", "/api/trace?limit=0", "", 400},
        {"GET", "/api/trace", "/api/trace?since=-1", "", 400},
        {"GET", "/api/trace", "/api/trace?videoSince=x", "", 400},
    };
    for (const Exchange& x : kRefused)
        expectDocumented(c, objDoc, x);
}

// Changes as a client sends them, bodies as the document describes them, and some the server
// refuses: the answers are the documented ones, a change's with the calls it caused.
TEST(OpenApi, ChangesAnswerAsDocumented) {
    Server s("");
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c = s.client();
    json objDoc = servedDocument(c);
    ASSERT_TRUE(objDoc.contains("paths"));
    const std::string CH = "/api/channels/1";
    const Exchange kChanges[] = {
        {"POST", "/api/channels/{channel}/text", CH + "/text", R"j({"text":"(34,70)"})j", 200},
        {"POST", "/api/channels/{channel}/values", CH + "/values",
         R"j({"values":{"brightness":71,"wdr_mode":"On"},"cache":true})j", 200},
        {"POST", "/api/channels/{channel}/list", CH + "/list", R"j({"text":"(34,2353)"})j", 200},
        {"POST", "/api/channels/{channel}/scheme", CH + "/scheme", R"j({"scheme":1})j", 200},
        {"POST", "/api/channels/{channel}/mode", CH + "/mode", R"j({"mode":1})j", 200},
        {"POST", "/api/channels/{channel}/flush", CH + "/flush", "{}", 200},
        {"POST", "/api/channels/{channel}/reload", CH + "/reload", "", 200},
        {"POST", "/api/channels/{channel}/reset", CH + "/reset", "{}", 200},
        {"POST", "/api/channels/{channel}/daynight", CH + "/daynight", R"j({"night":true})j", 200},
        {"POST", "/api/channels/{channel}/tick", CH + "/tick", R"j({"passes":2})j", 200},
        {"POST", "/api/clock", "/api/clock", R"j({"time":"07:30"})j", 200},
        {"POST", "/api/clock", "/api/clock", R"j({"real":true})j", 200},
        {"POST", "/api/run", "/api/run", R"j({"seconds":1})j", 200},
        {"POST", "/api/faults", "/api/faults", R"j({"disk":"full"})j", 200},
        {"POST", "/api/faults", "/api/faults", R"j({"powercut":{"at":3,"outcome":"torn"}})j", 200},
        {"POST", "/api/faults", "/api/faults", R"j({"clear":true})j", 200},
        {"POST", "/api/channels/{channel}/uinit", CH + "/uinit", "{}", 200},
        {"POST", "/api/channels/{channel}/init", CH + "/init", "{}", 200},
        {"DELETE", "/api/trace", "/api/trace", "", 200},
        // Refused, and said why.
        {"POST", "/api/device", "/api/device", R"j({"name":"dome"})j", 409},  // a kept root
        {"POST", "/api/device", "/api/device", R"j({"name":"no-such"})j", 404},
        {"POST", "/api/run", "/api/run", R"j({"seconds":0})j", 400},
        {"POST", "/api/channels/{channel}/scheme", "/api/channels/7/scheme", R"j({"scheme":1})j",
         404},
    };
    for (const Exchange& x : kChanges)
        expectDocumented(c, objDoc, x);
}

// With a users file the index and the document ask for credentials as the rest of the API
// does, and the document says so: Digest, or none where the server has no users.
TEST(OpenApi, TheDocumentRoutesNeedTheSameCredentials) {
    zqsim::DeviceRoot objFiles("luxtune-openapi");
    std::string strUsers = objFiles.path() + "/users";
    std::ofstream(strUsers) << httpauth::usersLine("alice", "luxtune-sim", "secret") << "\n";
    chmod(strUsers.c_str(), 0600);
    Server s("", "--users '" + strUsers + "'");
    ASSERT_GT(s.port(), 0) << s.said() << s.errors();
    httplib::Client c = s.client();
    json objDoc;
    for (const char* szPath : {"/api", "/api/openapi.json"}) {
        SCOPED_TRACE(szPath);
        httplib::Result r = c.Get(szPath);
        ASSERT_TRUE(r);
        EXPECT_EQ(401, r->status);
        std::string strChallenge = r->get_header_value("WWW-Authenticate");
        ASSERT_THAT(strChallenge, HasSubstr("Digest"));
        httplib::Result rIn =
            c.Get(szPath, {{"Authorization", httpauth::digestAuthorization(
                                                 strChallenge, "alice", "secret", "GET", szPath)}});
        ASSERT_TRUE(rIn);
        EXPECT_EQ(200, rIn->status);
        if (std::string(szPath) == "/api/openapi.json") objDoc = parsed(rIn);
    }
    ASSERT_TRUE(objDoc.contains("paths"));
    EXPECT_EQ("digest", objDoc["components"]["securitySchemes"]["digest"]["scheme"]);
    EXPECT_EQ(json::parse(R"j([{"digest":[]},{}])j"), objDoc["security"]);
    for (const auto& [strPath, objItem] : objDoc["paths"].items())
        for (const auto& [strMethod, objOperation] : objItem.items())
            EXPECT_TRUE(objOperation["responses"].contains("401")) << strMethod << " " << strPath;
}
