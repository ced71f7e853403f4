// SPDX-License-Identifier: Apache-2.0
// One pair text, three readers that must agree: the library's decoder, the simulated camera's
// checks of a text before it is sent (a strict server refuses what they find) and what then
// reaches the ISP.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SensorKeyVal.h"
#include "SimProgram.h"
#include "SimServer.h"

using json = nlohmann::json;
using testing::HasSubstr;
using testing::Not;

namespace {

using Pairs = std::vector<std::pair<u32, u32>>;

Pairs decode(const std::string& p_strText) {
    std::vector<KeyVal> vecArr(p_strText.size() + 1);
    unsigned int nCount = 0;
    keyval_str2st(p_strText, vecArr.data(), &nCount);
    Pairs vec;
    for (unsigned int i = 0; i < nCount; ++i)
        vec.push_back({vecArr[i].key, vecArr[i].value});
    return vec;
}

struct Case {
    std::string strText;
    Pairs records;           // what the library stores, and so sends
    std::string strProblem;  // what the checks say first; "" when the text reads as it looks
};

// Each brightness value is new to the cache, so every record of an accepted text is an ISP call.
std::vector<Case> cases() {
    const std::string strStrays(3000, ')');
    return {
        // Read as they look: blanks where "%d" allows them, signs, separators between groups.
        {"(34,61)", {{34, 61}}, ""},
        {"(34,60 )", {{34, 60}}, ""},
        {"( 34, +62 )", {{34, 62}}, ""},
        {"(+34,63) , (2337,64);\t", {{34, 63}, {2337, 64}}, ""},
        {"", {}, ""},
        // A stray ")" is a group of its own: empty, or read from the next "(" to the end.
        {")(34,50)",
         {{0, 0}, {34, 50}},
         "')' at character 1 makes an empty group: the library sends (0,0)"},
        {"(34,65))(2337,66)",
         {{34, 65}, {34, 65}, {2337, 66}},
         "')' at character 8 makes an empty group: the library sends (34,65)"},
        {")x(34,50)",
         {{34, 50}, {34, 50}},
         "')' at character 1 comes before the next '(': the library reads a group from that '(' "
         "to the end of the text and sends (34,50)"},
        {")x(34,50", {{34, 50}}, "the end of the text and sends (34,50)"},
        {strStrays + "(34,67)", Pairs(3001, {34, 67}), "')' at character 1 comes before"},
        // Groups whose numbers do not read as they look.
        {"(34 ,50)",
         {{34, 0}},
         "'(34 ,50)' is not a (key,value) group of two numbers: the library sends (34,0), the "
         "value kept from before"},
        {"()", {{0, 0}}, "'()' is not a (key,value) group of two numbers: the library sends (0,0)"},
        {"((34,50))", {{0, 0}}, "'((34,50)' is not a (key,value) group of two numbers"},
        {"(34,50,7)", {{34, 50}}, "the library reads (34,50) and skips ',7'"},
        {"(34,99999999999)",
         {{34, 1215752191}},
         "'(34,99999999999)' holds a number that does not fit 32 bits: the library sends "
         "(34,1215752191)"},
        {"(34," + std::string(15000, '9') + ")",
         {{34, 2313682943u}},
         "'(34," + std::string(33, '9') +
             "...' holds a number that does not fit 32 bits: the library sends (34,-1981284353)"},
        {"(34,-1)", {{34, 0xFFFFFFFFu}}, "KEY_BRIGHTNESS: -1 is outside 0 to 100"},
        // Text the library skips.
        {"(34,50)junk", {{34, 50}}, "'junk' lies outside any group and is skipped"},
        {"(34,50", {}, "'(34,50' has no closing bracket"},
        {"(34,68)(", {{34, 68}}, "'(' has no closing bracket"},
        {std::string(15000, 'x') + "(34,69)",
         {{34, 69}},
         "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' lies outside any group"},
    };
}

// The server for one test, ended as a signalled session ends.
class Server : public SimServer {
  public:
    Server() : SimServer(std::string(LUXTUNE_SIM_LAUNCHER) + " '" + LUXTUNE_SIM_BINARY + "'", "") {}
    ~Server() {
        int nStatus = stop();
        EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 128 + SIGTERM) << nStatus;
        EXPECT_THAT(errors(), Not(HasSubstr("Sanitizer")));
        EXPECT_THAT(errors(), Not(HasSubstr("runtime error:")));
    }
};

Pairs recordsOf(const json& p_objRecords) {
    Pairs vec;
    for (const json& objRec : p_objRecords)
        vec.push_back({objRec["key"].get<u32>(), objRec["value"].get<u32>()});
    return vec;
}

Pairs setsOf(const json& p_objCalls) {
    Pairs vec;
    for (const json& objCall : p_objCalls) {
        if (objCall["option"] == "set")
            vec.push_back({objCall["cmd"].get<u32>(), objCall["value"].get<u32>()});
    }
    return vec;
}

TEST(PairTextAgreement, TheChecksSayWhatTheLibraryReadsAndTheStrictServerAgrees) {
    Server s;
    ASSERT_GT(s.port(), 0) << s.said();
    httplib::Client c("127.0.0.1", s.port());
    c.set_read_timeout(120, 0);
    for (const Case& k : cases()) {
        SCOPED_TRACE(k.strText.substr(0, 60));
        EXPECT_EQ(k.records, decode(k.strText));
        httplib::Result r =
            c.Post("/api/channels/1/text", json{{"text", k.strText}}.dump(), "application/json");
        ASSERT_TRUE(r);
        json objBody = json::parse(r->body, nullptr, false);
        if (k.strProblem.empty()) {
            ASSERT_EQ(200, r->status) << r->body;
            EXPECT_EQ(k.records, recordsOf(objBody["result"]["records"]));
            EXPECT_EQ(k.records, setsOf(objBody["isp"])) << "every record is a change";
        } else {
            ASSERT_EQ(400, r->status) << r->body.substr(0, 300);
            std::string strError = objBody["error"].get<std::string>();
            EXPECT_THAT(strError, HasSubstr(k.strProblem));
            EXPECT_LT(strError.size(), 200u) << "a long text is quoted short";
        }
    }
}

TEST(PairTextAgreement, AStrayBracketsWarningNamesTheRecordTheIspThenGets) {
    simprogram::Run stRun = simprogram::run("-c 'init; isp mark; setp )(34,51)(2337,70); isp'");
    ASSERT_EQ(0, stRun.nExit) << simprogram::said(stRun);
    EXPECT_THAT(stRun.strErr, HasSubstr("warning: ')' at character 1 makes an empty group: the "
                                        "library sends (0,0), the previous numbers again\n"));
    EXPECT_THAT(stRun.strOut, HasSubstr("ch0 cmd 0 set 0\n"
                                        "ch0 cmd 34 (KEY_BRIGHTNESS) set 51\n"
                                        "ch0 cmd 2337 (KEY_SATURATION) set 70\n"));

    // Many strays: the warnings stay a short list.
    simprogram::Run stMany = simprogram::run("-c 'init; setp " + std::string(60, ')') + "(34,52)'");
    EXPECT_EQ(0, stMany.nExit) << simprogram::said(stMany);
    EXPECT_THAT(stMany.strErr, HasSubstr("warning: 40 more problems are not listed\n"));
    EXPECT_LT(stMany.strErr.size(), 4000u);
}

}  // namespace
