// SPDX-License-Identifier: Apache-2.0
#include "http/Routes.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>

#include "IaSim.h"
#include "LibraryFacts.h"
#include "http/ApiAssets.h"
#include "http/Body.h"
#include "ops/KeyNames.h"
#include "ops/Operations.h"
#include "ops/StyleDiff.h"
#include "session/Interruption.h"
#include "session/Words.h"

namespace webapi {

namespace {

// The longest "text" that postText and postList pass on through stringField: 16 × 1024 = 16384
// bytes.
constexpr size_t kMaxText = 16 * 1024;       // a pair or list text
// The cap on one run request's simulated seconds, used by mostRunSeconds when runWait gives no
// usable rate or allows more than this.
constexpr long long kMaxRunSeconds = 86400;  // a simulated day, however fast time runs
constexpr unsigned kLastHour = 23;
constexpr unsigned kLastMinute = 59;
constexpr long long kMaxOption = 255;      // an ISP option is a byte
constexpr long long kMaxCommand = 0xFFFF;  // an ISP command number
constexpr long long kMaxCount = 1000000;   // disk operations ahead, or a status
constexpr long long kMaxTicks = 1000;
// With the lower bound of -2147483648 in postValues, both signed and unsigned 32-bit spellings of
// a value pass.
constexpr long long kMaxValue = 0xFFFFFFFFLL;  // a value word, as typed

// The path's first capture, {channel}, read as a number from 1 to the device's current channel
// count; anything else is answered with status 404.
int channelOf(Call& c) {
    return static_cast<int>(pathNumber(c.args.at(0), 1, c.channels, "channel", 404));
}

// A route that changes something answers with what the ISP and the video module received
// while it ran.
template <Handler kChange>
Json changing(Call& c) {
    // The mark is taken before the handler runs, so every ISP call and video notification the
    // handler causes falls after it; if the handler throws, no change answer is built.
    ChangeMark stMark = markChange(c.camera);
    Json objResult = kChange(c);
    return changeAnswer(c.camera, stMark, std::move(objResult));
}

// An operation on the channel of the path that reads it.
template <auto kOperation>
Json readChannel(Call& c) {
    return kOperation(c.camera, channelOf(c));
}

// An operation on the channel of the path that takes no body fields.
template <auto kOperation>
Json actOnChannel(Call& c) {
    // The empty list of names leaves the body no field it may hold; the parsed object itself is
    // not needed.
    objectBody(c.body, {});
    return kOperation(c.camera, channelOf(c));
}

u32 keyOf(const std::string& p_strWord) {
    // A name or id that parses but is not in the key table is a 404, as it is used for the path's
    // {key} as well as for body and query words.
    u32 nKey = simkeys::parseKey(p_strWord);
    if (!simkeys::isTableKey(nKey)) throw HttpError(404, "no key " + p_strWord + " in the table");
    return nKey;
}

std::string queryValue(const Call& c, const char* p_szName) {
    // An absent parameter and an empty one both give "", and callers treat the two alike; with a
    // repeated name, std::multimap::find returns one of the matching entries.
    auto it = c.query.find(p_szName);
    return it == c.query.end() ? std::string() : it->second;
}

bool cacheOf(const Json& p_objBody) {
    // Without a "cache" field the change is cached.
    bool bCache = true;
    optionalBool(p_objBody, "cache", bCache);
    return bCache;
}

std::string readHostFile(const std::string& p_strHostPath) {
    // A file that cannot be opened gives an empty text rather than an error, so a missing style
    // file shows as empty in the diff.
    std::ifstream objIn(p_strHostPath, std::ios::binary);
    std::ostringstream objText;
    objText << objIn.rdbuf();
    return objText.str();
}

// ---- what the API is

Json getIndex(Call&) {
    // Lists each route's method and pattern in table order, with captures still written as {name}.
    Json objRoutes = Json::array();
    for (const Route& stRoute : routes())
        objRoutes.push_back({{"method", stRoute.method}, {"path", stRoute.pattern}});
    return {{"openapi", kOpenApiPath}, {"routes", std::move(objRoutes)}};
}

// Parsed once: the document is built into the program and a test keeps it valid JSON.
const Json& openApiDocument() {
    // Built on the first call and shared after: the embedded assets are searched by name, and with
    // no "openapi.json" among them the document is an empty object.
    static const Json s_objDocument = [] {
        for (size_t i = 0; i < kApiAssetCount; ++i)
            if (std::string(kApiAssets[i].name) == "openapi.json")
                return Json::parse(kApiAssets[i].data, kApiAssets[i].data + kApiAssets[i].size);
        return Json::object();
    }();
    return s_objDocument;
}

Json getOpenApi(Call&) {
    return openApiDocument();
}

// ---- device and channels

Json getStatus(Call& c) {
    Json objStatus = simops::status(c.camera);
    objStatus["devices"] = c.camera.deviceNames();
    return objStatus;
}

Json postDevice(Call& c) {
    // The name is checked against the known variants first, so an unknown one is a 404 while a
    // switch the camera refuses with RequestError is a 409.
    Json objBody = objectBody(c.body, {"name"});
    std::string strName = stringField(objBody, "name", 64);
    std::vector<std::string> vecNames = c.camera.deviceNames();
    if (std::find(vecNames.begin(), vecNames.end(), strName) == vecNames.end())
        throw HttpError(404, "no device variant '" + strName + "'");
    try {
        c.camera.switchDevice(strName);
    } catch (const RequestError& e) {
        throw HttpError(409, e.what());
    }
    Json objResult;
    objResult["device"] = simops::device(c.camera, "");
    // Call::channels refers to the count the server keeps, so from here on channelOf bounds
    // channel numbers by the new device; every channel from 1 to that count is then started and
    // its result returned.
    c.channels = objResult["device"]["channels"].get<int>();
    objResult["channels"] = Json::array();
    for (int i = 1; i <= c.channels; ++i)
        objResult["channels"].push_back(simops::init(c.camera, i));
    return objResult;
}

// ---- the style

Json getStyle(Call& c) {
    return simops::style(c.camera, channelOf(c), "");
}

Json getStyleDiff(Call& c) {
    int nChannel = channelOf(c);
    // Three texts are compared: the generic style file, the merged file, and the style the
    // controller now holds; each goes through stylediff::printed so the three are laid out alike
    // before diffing.
    std::string strDynamic = simops::style(c.camera, nChannel, "").text;
    int nCamera = c.camera.cameraId(nChannel);
    // The generic file's device path is the style folder, "Style", the camera's suffix for this
    // device type and ".xml"; hostPath maps it to the host's file.
    std::string strGeneric =
        std::string(luxtune::paths::kStyleDir) + "Style" +
        luxtune::styleSuffix(nCamera, c.camera.device().objInfo.getDeviceType()) + ".xml";
    std::string strMerged = luxtune::paths::mergedStyleFile(nCamera);
    std::string strBefore = stylediff::printed(readHostFile(c.camera.hostPath(strGeneric)));
    std::string strAfterMerge = stylediff::printed(readHostFile(c.camera.hostPath(strMerged)));
    std::string strAdapted = stylediff::printed(strDynamic);
    Json objDiff;
    objDiff["channel"] = nChannel;
    objDiff["generic"] = {{"file", strGeneric}, {"text", strBefore}};
    objDiff["merged"] = {{"file", strMerged}, {"text", strAfterMerge}};
    objDiff["dynamic"] = {{"text", strAdapted}};
    // "merge" is what merging changed in the generic file, and "adapt" is what the controller
    // changed in the merged one.
    objDiff["merge"] = stylediff::lines(strBefore, strAfterMerge);
    objDiff["adapt"] = stylediff::lines(strAfterMerge, strAdapted);
    return objDiff;
}

// ---- keys and values

Json getKeys(Call& c) {
    return simops::listKeys(c.camera, channelOf(c), queryValue(c, "filter"));
}

Json getValues(Call& c) {
    int nChannel = channelOf(c);
    std::vector<u32> vecKeys;
    std::string strKeys = queryValue(c, "keys");
    // Without "keys" every key of the channel's current scheme is read; with it, the words are
    // split at commas, so "keys=A,B" reads A then B.
    if (strKeys.empty()) {
        u32 nScheme = static_cast<u32>(c.camera.currentScheme(nChannel));
        for (const KeyVal& stRec : c.camera.schemeRecords(nChannel, nScheme))
            vecKeys.push_back(stRec.key);
    }
    std::istringstream objWords(strKeys);
    for (std::string strWord; std::getline(objWords, strWord, ',');)
        vecKeys.push_back(keyOf(strWord));
    return simops::getKeys(c.camera, nChannel, vecKeys);
}

Json postValues(Call& c) {
    int nChannel = channelOf(c);
    Json objBody = objectBody(c.body, {"values", "cache"});
    auto it = objBody.find("values");
    // An empty object is refused as well as a missing or non-object field, so a request always
    // sets at least one key.
    if (it == objBody.end() || !it->is_object() || it->empty())
        throw HttpError(400, "\"values\" must be an object of key names or ids and values");
    std::vector<simops::Assignment> vecAssignments;
    for (const auto& [strKey, objValue] : it->items()) {
        u32 nKey = keyOf(strKey);
        int nValue = 0;
        // A string goes through parseValue for that key, so its meaning depends on the key.
        if (objValue.is_string()) {
            nValue = simops::parseValue(c.camera, nChannel, nKey, objValue.get<std::string>());
        } else {
            // Wrapping the number in an object lets intField check it and name it "value" in its
            // message.
            Json objOne = {{"value", objValue}};
            // The u32 then int casts keep the 32 bits: 4294967295 becomes -1 and 2147483648
            // becomes -2147483648.
            nValue = static_cast<int>(
                static_cast<u32>(intField(objOne, "value", -2147483648LL, kMaxValue)));
        }
        vecAssignments.push_back({nKey, nValue});
    }
    // All assignments are sent together in the body's order.
    return simops::setKeys(c.camera, nChannel, vecAssignments, cacheOf(objBody));
}

Json postText(Call& c) {
    int nChannel = channelOf(c);
    Json objBody = objectBody(c.body, {"text", "cache"});
    return simops::setPairText(c.camera, nChannel, stringField(objBody, "text", kMaxText),
                               cacheOf(objBody));
}

Json postList(Call& c) {
    int nChannel = channelOf(c);
    Json objBody = objectBody(c.body, {"text"});
    // Only reads the list, which is why its route is not wrapped in changing.
    return simops::getListText(c.camera, nChannel, stringField(objBody, "text", kMaxText));
}

Json getRange(Call& c) {
    int nChannel = channelOf(c);
    return simops::range(c.camera, nChannel, keyOf(c.args.at(1)));
}

// ---- schemes

Json getSchemes(Call& c) {
    int nChannel = channelOf(c);
    Json objResult;
    objResult["channel"] = nChannel;
    objResult["current"] = c.camera.currentScheme(nChannel);
    objResult["mode"] = simops::mode(c.camera, nChannel, std::nullopt).mode;
    u32 nCount = c.camera.schemeCount(nChannel);
    objResult["userSchemes"] = nCount;
    objResult["schemes"] = Json::array();
    // Tables from index 0 to the user scheme count inclusive: a count of 3 gives four tables, 0 to
    // 3.
    for (u32 i = 0; i <= nCount; ++i)
        objResult["schemes"].push_back(simops::table(c.camera, nChannel, i));
    // The user schemes whose file does not hold what the controller holds: lost without a flush.
    objResult["unsaved"] = Json::array();
    for (const SimCamera::Unflushed& stUnsaved : c.camera.unflushed(nChannel))
        objResult["unsaved"].push_back(stUnsaved.nScheme);
    return objResult;
}

Json postScheme(Call& c) {
    int nChannel = channelOf(c);
    Json objBody = objectBody(c.body, {"scheme"});
    // Scheme numbers run from 0 to the channel's user scheme count, the same indices getSchemes
    // lists.
    long long nScheme = intField(objBody, "scheme", 0, c.camera.schemeCount(nChannel));
    return simops::scheme(c.camera, nChannel, static_cast<u32>(nScheme));
}

Json postMode(Call& c) {
    int nChannel = channelOf(c);
    Json objBody = objectBody(c.body, {"mode"});
    // Modes 0 to 2 are accepted.
    return simops::mode(c.camera, nChannel, static_cast<int>(intField(objBody, "mode", 0, 2)));
}

// ---- time and the scheduler

Json getClock(Call& c) {
    return simops::clock(c.camera);
}

Json postClock(Call& c) {
    Json objBody = objectBody(c.body, {"time", "real"});
    bool bReal = false;
    // "real": true switches to the real clock and ignores "time"; false or absent falls through to
    // "time", which is then required.
    if (optionalBool(objBody, "real", bReal) && bReal) return simops::useRealClock(c.camera);
    std::string strTime = stringField(objBody, "time", 5);
    unsigned nHour = 0, nMinute = 0;
    char cExtra = 0;
    // sscanf must fill exactly two fields: "12:30x" fills three and is refused, "7:5" reads as
    // 07:05, and "24:00" fails the hour bound.
    if (sscanf(strTime.c_str(), "%2u:%2u%c", &nHour, &nMinute, &cExtra) != 2 || nHour > kLastHour ||
        nMinute > kLastMinute)
        throw HttpError(400, "\"time\" must be HH:MM, 00:00 to 23:59");
    return simops::setClock(c.camera, static_cast<int>(nHour), static_cast<int>(nMinute));
}

Json getDayNight(Call& c) {
    return simops::dayNight(c.camera, channelOf(c), std::nullopt);
}

Json postDayNight(Call& c) {
    int nChannel = channelOf(c);
    Json objBody = objectBody(c.body, {"night"});
    bool bNight = false;
    // Unlike getDayNight, the field is required: the change always names day or night.
    if (!optionalBool(objBody, "night", bNight)) throw HttpError(400, "\"night\" is missing");
    return simops::dayNight(c.camera, nChannel, bNight);
}

// The whole run at once, in whatever the transport holds (see Access::kRun).
Json postRun(Call& c) {
    // runBegin comes before the wait and runEnd after it, with the plan's simulated seconds given
    // to runEnd; the session stays held throughout.
    RunPlan stPlan = planRun(c);
    simops::RunStart stStart = simops::runBegin(c.camera);
    simsig::sleepUnlessInterrupted(stPlan.wait);
    return simops::runEnd(c.camera, stStart, stPlan.seconds);
}

std::string secondsText(double p_dSeconds) {
    char szText[32];
    // %g drops trailing zeros, so 10 prints as "10 s" and 0.005 as "0.005 s".
    snprintf(szText, sizeof szText, "%g s", p_dSeconds);
    return szText;
}

long long mostRunSeconds() {
    // The real seconds one simulated second takes; zero or less means no wait bounds the run,
    // leaving only kMaxRunSeconds.
    double dPerSecond = simops::runWait(1);
    if (dPerSecond <= 0) return kMaxRunSeconds;
    // The margin keeps a bound such as 10 / 0.005 from rounding down to one second less.
    constexpr double kMargin = 1e-9;
    // At 0.005 s per simulated second, 10 / 0.005 may come out just under 2000 and truncate to
    // 1999 without the margin; at 0.0001 s the quotient of 100000 is capped at 86400.
    return std::min(kMaxRunSeconds, static_cast<long long>(kMaxRunWait / dPerSecond + kMargin));
}

Json postTick(Call& c) {
    int nChannel = channelOf(c);
    Json objBody = objectBody(c.body, {"passes"});
    long long nPasses = 1;
    // One pass unless "passes" gives 1 to 1000.
    optionalInt(objBody, "passes", 1, kMaxTicks, nPasses);
    return simops::tick(c.camera, nChannel, nPasses);
}

// ---- traces and faults

size_t cursorOf(const Call& c, const char* p_szName) {
    // An absent cursor starts from the beginning of the log.
    std::string strCursor = queryValue(c, p_szName);
    return strCursor.empty()
               ? 0
               : static_cast<size_t>(pathNumber(strCursor, 0, LLONG_MAX, "cursor", 400));
}

size_t limitOf(const Call& c) {
    std::string strLimit = queryValue(c, "limit");
    if (strLimit.empty()) return simops::kTracePage;
    // Parsed over the full range so that any whole number out of bounds gets the message naming 1
    // to kTracePage; an absent limit is a full page.
    long long nLimit = pathNumber(strLimit, LLONG_MIN, LLONG_MAX, "limit", 400);
    if (nLimit < 1 || nLimit > static_cast<long long>(simops::kTracePage))
        throw HttpError(400, "\"limit\" must be 1 to " + std::to_string(simops::kTracePage));
    return static_cast<size_t>(nLimit);
}

// One page: at most the limit of calls and of notifications, with the cursors past them.
Json getTrace(Call& c) {
    size_t nLimit = limitOf(c);
    // The ISP and video logs have their own cursors, "since" and "videoSince", so a client can
    // page each independently.
    TracePage stIsp = simops::ispTracePage(cursorOf(c, "since"), nLimit);
    VideoPage stVideo = simops::videoTracePage(c.camera, cursorOf(c, "videoSince"), nLimit);
    Json objTrace;
    objTrace["calls"] = stIsp.calls;
    objTrace["next"] = stIsp.next;
    objTrace["more"] = stIsp.more;
    objTrace["video"] = stVideo.notifications;
    objTrace["videoNext"] = stVideo.next;
    objTrace["videoMore"] = stVideo.more;
    return objTrace;
}

Json deleteTrace(Call& c) {
    simops::clearIspTrace();
    // Both logs are cleared together, so cursors held from before no longer point into the same
    // entries.
    simops::clearVideoTrace(c.camera);
    return Json::object();
}

Json getFaults(Call& c) {
    return simops::faults(c.camera);
}

int optionOf(const Json& p_objFault) {
    auto it = p_objFault.find("option");
    // Without "option" the result is -1, the same as a number of -1.
    if (it == p_objFault.end()) return -1;
    if (it->is_string()) {
        // A name is matched against optionName for each option from SET to GET_EXEC_STATUS, so a
        // name that none of them gives is a 400.
        for (int nOption = IA_CMD_OPT_SET; nOption <= IA_CMD_OPT_GET_EXEC_STATUS; ++nOption)
            if (it->get<std::string>() == simops::optionName(nOption)) return nOption;
        throw HttpError(400, "\"option\" must be set, get, range, correct or exec-status");
    }
    return static_cast<int>(intField(p_objFault, "option", -1, kMaxOption));
}

Json postFaults(Call& c) {
    Json objBody = objectBody(c.body, {"isp", "disk", "powercut", "unreadable", "clear"});
    // The body must hold exactly one of the five fields; the checks below take them in turn.
    if (objBody.size() != 1) throw HttpError(400, "give exactly one fault");
    std::string strText;
    bool bClear = false;
    if (optionalBool(objBody, "clear", bClear)) return simops::clearFaults(c.camera);
    if (optionalString(objBody, "disk", 8, strText)) return simops::setDisk(c.camera, strText);
    if (optionalString(objBody, "unreadable", 256, strText))
        return simops::setUnreadable(c.camera, strText);
    // With exactly one field, begin() is the powercut or isp field itself.
    const Json& objFault = objBody.begin().value();
    if (!objFault.is_object()) throw HttpError(400, "the fault must be an object");
    if (objBody.contains("powercut")) {
        // The outcome is "lost" unless the fault names one of at most 16 bytes; "at" counts disk
        // operations ahead, 0 to kMaxCount.
        std::string strOutcome = "lost";
        optionalString(objFault, "outcome", 16, strOutcome);
        return simops::powerCut(c.camera, static_cast<int>(intField(objFault, "at", 0, kMaxCount)),
                                strOutcome);
    }
    // An absent "cmd" stays -1, as an absent option does; "status" is required.
    long long nCmd = -1;
    optionalInt(objFault, "cmd", -1, kMaxCommand, nCmd);
    return simops::failIsp(c.camera, static_cast<int>(nCmd), optionOf(objFault),
                           static_cast<int>(intField(objFault, "status", -kMaxCount, kMaxCount)));
}

// Adjacent string literals join, so CH "/init" is one pattern.
#define CH "/api/channels/{channel}"

std::vector<Route> buildRoutes() {
    using A = Access;
    // Routes are tried in this order; GET and POST on the same path are separate rows. The
    // patterns are string literals, so the const char* pointers stay valid for the program's life.
    const std::tuple<const char*, const char*, Access, Handler> kTable[] = {
        {"GET", "/api", A::kShared, getIndex},
        {"GET", "/api/openapi.json", A::kShared, getOpenApi},
        {"GET", "/api/status", A::kShared, getStatus},
        {"POST", "/api/device", A::kAlone, changing<postDevice>},
        {"POST", CH "/init", A::kAlone, changing<actOnChannel<simops::init>>},
        {"POST", CH "/uinit", A::kAlone, changing<actOnChannel<simops::uinit>>},
        {"GET", CH "/style", A::kShared, getStyle},
        {"GET", CH "/style/diff", A::kShared, getStyleDiff},
        {"GET", CH "/keys", A::kShared, getKeys},
        {"GET", CH "/values", A::kShared, getValues},
        {"POST", CH "/values", A::kShared, changing<postValues>},
        {"POST", CH "/text", A::kShared, changing<postText>},
        {"POST", CH "/list", A::kShared, postList},
        {"GET", CH "/export", A::kShared, readChannel<simops::exportScheme>},
        {"GET", CH "/ranges", A::kShared, readChannel<simops::ranges>},
        {"GET", CH "/ranges/{key}", A::kShared, getRange},
        {"GET", CH "/schemes", A::kShared, getSchemes},
        {"POST", CH "/scheme", A::kShared, changing<postScheme>},
        {"POST", CH "/mode", A::kShared, changing<postMode>},
        {"POST", CH "/flush", A::kShared, changing<actOnChannel<simops::flush>>},
        {"POST", CH "/reload", A::kShared, changing<actOnChannel<simops::reload>>},
        {"POST", CH "/reset", A::kShared, changing<actOnChannel<simops::reset>>},
        {"GET", CH "/schedule", A::kShared, readChannel<simops::schedule>},
        {"GET", CH "/daynight", A::kShared, getDayNight},
        {"POST", CH "/daynight", A::kAlone, changing<postDayNight>},
        {"POST", CH "/tick", A::kAlone, changing<postTick>},
        {"GET", "/api/clock", A::kShared, getClock},
        {"POST", "/api/clock", A::kAlone, postClock},
        {"POST", "/api/run", A::kRun, postRun},
        {"GET", "/api/trace", A::kShared, getTrace},
        {"DELETE", "/api/trace", A::kAlone, deleteTrace},
        {"GET", "/api/faults", A::kShared, getFaults},
        {"POST", "/api/faults", A::kAlone, postFaults},
    };
    std::vector<Route> vecRoutes;
    for (const auto& [szMethod, szPattern, eAccess, pHandler] : kTable)
        vecRoutes.push_back({szMethod, szPattern, eAccess, pHandler});
    return vecRoutes;
}

#undef CH

}  // namespace

// Pattern characters are matched one by one, and each {name} takes the path up to the next '/' or
// its end: "/api/channels/2/ranges/Gain" against CH "/ranges/{key}" gives {"2", "Gain"}. The whole
// path must be used, so "/api/channels/2/style/diff" does not match CH "/style".
bool Route::matches(const std::string& p_strPath, std::vector<std::string>& p_vecArgs) const {
    p_vecArgs.clear();
    size_t nAt = 0;  // in the path
    for (const char* p = pattern; *p; ++p) {
        if (*p != '{') {
            if (nAt == p_strPath.size() || p_strPath[nAt] != *p) return false;
            ++nAt;
            continue;
        }
        // p lands on '}', and the loop's ++p steps past it to the next literal character.
        p = strchr(p, '}');  // the table's patterns close every brace
        size_t nEnd = std::min(p_strPath.find('/', nAt), p_strPath.size());
        // "/api/channels//style" thus matches no channel route.
        if (nEnd == nAt) return false;  // a segment is never empty
        p_vecArgs.push_back(p_strPath.substr(nAt, nEnd - nAt));
        nAt = nEnd;
    }
    return nAt == p_strPath.size();
}

const std::vector<Route>& routes() {
    // Built once on the first call; a function-local static's initialisation is done by one thread
    // even when requests arrive together.
    static const std::vector<Route> s_vecRoutes = buildRoutes();
    return s_vecRoutes;
}

ChangeMark markChange(SimCamera& p_objCamera) {
    // The counts of calls and notifications logged so far serve as cursors for changeAnswer.
    return {iasim::callsLogged(), p_objCamera.video().notificationsLogged()};
}

Json changeAnswer(SimCamera& p_objCamera, const ChangeMark& p_stMark, Json p_objResult) {
    // Each log gives at most one page from its mark; ispMore and videoMore tell whether the rest
    // must be read through GET /api/trace.
    TracePage stIsp = simops::ispTracePage(p_stMark.isp, simops::kTracePage);
    VideoPage stVideo = simops::videoTracePage(p_objCamera, p_stMark.video, simops::kTracePage);
    Json objAnswer;
    objAnswer["result"] = std::move(p_objResult);
    objAnswer["isp"] = stIsp.calls;
    objAnswer["ispNext"] = stIsp.next;
    objAnswer["ispMore"] = stIsp.more;
    objAnswer["video"] = stVideo.notifications;
    objAnswer["videoNext"] = stVideo.next;
    objAnswer["videoMore"] = stVideo.more;
    return objAnswer;
}

RunPlan planRun(Call& p_stCall) {
    Json objBody = objectBody(p_stCall.body, {"seconds"});
    auto it = objBody.find("seconds");
    if (it == objBody.end()) throw HttpError(400, "\"seconds\" is missing");
    long long nMost = mostRunSeconds();
    // Floats, strings, booleans and integers above LLONG_MAX leave it at 0, so they fail the range
    // check instead of being converted.
    long long nSeconds = 0;  // stays out of range unless a whole number that fits
    if (it->is_number_integer() &&
        !(it->is_number_unsigned() && it->get<unsigned long long>() > LLONG_MAX))
        nSeconds = it->get<long long>();
    // At 0.005 real seconds per simulated second the bound is 2000: a request for 2001 is refused
    // with a message naming 2000, "10 s" and "0.005 s".
    if (nSeconds < 1 || nSeconds > nMost)
        throw HttpError(400, "\"seconds\" must be a whole number from 1 to " +
                                 std::to_string(nMost) + ": one request waits at most " +
                                 secondsText(kMaxRunWait) + " of real time (" +
                                 secondsText(simops::runWait(1)) +
                                 " a simulated second); send several for a longer run");
    // The real wait is computed for the accepted seconds, so it stays within kMaxRunWait.
    return {nSeconds, simops::runWait(nSeconds)};
}

RunInProgress startRun(SimCamera& p_objCamera, const RunPlan& p_stPlan) {
    // The mark is taken before runBegin, so anything logged by starting the run is part of the
    // answer.
    return {p_stPlan, markChange(p_objCamera), simops::runBegin(p_objCamera)};
}

Json finishRun(SimCamera& p_objCamera, const RunInProgress& p_stRun) {
    RunReport stReport = simops::runEnd(p_objCamera, p_stRun.start, p_stRun.plan.seconds);
    // The report goes through changeAnswer from the mark taken at start, so it carries everything
    // logged during the wait.
    return changeAnswer(p_objCamera, p_stRun.mark, stReport);
}

void startChannels(SimCamera& p_objCamera) {
    // Channels are numbered from 1 to the number of modules; only those not yet running are
    // started, so calling this again changes nothing that already runs.
    int nChannels = static_cast<int>(p_objCamera.modules().size());
    for (int i = 1; i <= nChannels; ++i)
        if (!p_objCamera.isRunning(i)) simops::init(p_objCamera, i);
}

}  // namespace webapi
