// SPDX-License-Identifier: Apache-2.0
// Start-up, the UI style and the full export, each against the least it could cost: TinyXML
// parsing and printing the same documents as many times as the operation must.
#include <malloc.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "ControllerAccess.h"
#include "SensorFile.h"
#include "SensorKeyVal.h"
#include "ZqSim.h"
#include "internal/XmlText.h"
#include "sensor.h"

namespace {

std::string readFile(const std::string& p_strPath) {
    std::ifstream in(p_strPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string print(const TiXmlDocument& p_objDoc) {
    TiXmlPrinter objPrinter;
    p_objDoc.Accept(&objPrinter);
    return objPrinter.Str();
}

// The documents one channel's start parses and prints: the style and its diversity document
// are parsed, the merged style printed to its file and parsed back, then adapted to the ISP,
// printed, and parsed once more for the factory values.
struct ChannelDocs {
    std::string strStyle;
    std::string strDiversity;
    std::string strMerged;
};

ChannelDocs docsOf(const char* p_szSuffix, int p_nChannel) {
    ChannelDocs docs;
    docs.strStyle = readFile(bench::rootPath(
        std::string("/hd1/moduleConfig/sensorConfig/style/Style") + p_szSuffix + ".xml"));
    docs.strDiversity = readFile(bench::rootPath(
        std::string("/hd1/moduleConfig/sensorConfig/styleDiversity/StyleDiversity") + p_szSuffix +
        ".xml"));
    docs.strMerged =
        readFile(bench::rootPath("/tmp/merge_style_ch" + std::to_string(p_nChannel) + ".xml"));
    return docs;
}

void xmlFloorOfStart(const ChannelDocs& p_docs) {
    TiXmlDocument objStyle, objDiversity, objMerged, objDna;
    objStyle.Parse(p_docs.strStyle.c_str());
    objDiversity.Parse(p_docs.strDiversity.c_str());
    std::string strMerged = print(objStyle);
    objMerged.Parse(p_docs.strMerged.c_str());
    std::string strDna = print(objMerged);
    objDna.Parse(strDna.c_str());
    benchmark::DoNotOptimize(strMerged);
}

// The time of each channel's init; stopping the channels again is outside the measurement (and
// the framework's pauses are shrunk, so that stopping does not wait out a one-second pass).
void BM_Init(benchmark::State& state, const char* p_szVariant, int p_nChannels) {
    bench::useDevice(p_szVariant);
    zqsim::setTimeScale(0.001);
    for (auto _ : state) {
        std::unique_ptr<ISensorController> apCtl[2];
        for (int nChannel = 1; nChannel <= p_nChannels; ++nChannel)
            apCtl[nChannel - 1] = bench::startController(nChannel);
        state.PauseTiming();
        for (int nChannel = 1; nChannel <= p_nChannels; ++nChannel)
            apCtl[nChannel - 1]->uinit();
        apCtl[0].reset();
        apCtl[1].reset();
        state.ResumeTiming();
    }
    zqsim::setTimeScale(1);
}
BENCHMARK_CAPTURE(BM_Init, bullet, "bullet", 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Init, thermal_dual, "thermal-dual", 2)->Unit(benchmark::kMicrosecond);

// The least for a start, each channel: the XML work above; the device's own pause before the
// first scheduler pass (one second on the camera, scaled as in BM_Init); starting the scheduler
// thread; and one switch-file check for each device path the start looks up (every report
// re-reads the switch file, and most look-ups are those checks), counted on a start made first.
void BM_Floor_InitXml(benchmark::State& state, const char* p_szVariant, int p_nChannels) {
    bench::useDevice(p_szVariant);
    zqsim::setTimeScale(0.001);
    std::vector<ChannelDocs> vecDocs;
    long nLookups = 0;
    for (int nChannel = 1; nChannel <= p_nChannels; ++nChannel) {
        long nBefore = zqsim::pathsMapped();
        auto pCtl = bench::startController(nChannel);
        nLookups += zqsim::pathsMapped() - nBefore;
        pCtl->uinit();  // leaves the channel's merged style file
        vecDocs.push_back(docsOf(nChannel == 2 ? "_Thermal" : "", nChannel));
    }
    for (auto _ : state) {
        for (const ChannelDocs& docs : vecDocs) {
            xmlFloorOfStart(docs);
            CorvaneTime(1, 0).wait();
            std::thread([] {}).join();
        }
        for (long i = 0; i < nLookups; ++i)
            updateDebugLevel();
    }
    zqsim::setTimeScale(1);
    state.counters["lookups"] = static_cast<double>(nLookups);
}
BENCHMARK_CAPTURE(BM_Floor_InitXml, bullet, "bullet", 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Floor_InitXml, thermal_dual, "thermal-dual", 2)->Unit(benchmark::kMicrosecond);

ISensorController& bulletController() {
    static std::unique_ptr<ISensorController> s_pCtl = [] {
        bench::useDevice("bullet");
        return bench::startController(1);
    }();
    return *s_pCtl;
}

void BM_GetUIStyleFile(benchmark::State& state) {
    ISensorController& objCtl = bulletController();
    for (auto _ : state)
        benchmark::DoNotOptimize(objCtl.getUIStyleFile());
}
BENCHMARK(BM_GetUIStyleFile)->Unit(benchmark::kMicrosecond);

// The least for the UI style: parsing the merged style and printing it.
void BM_Floor_StyleXml(benchmark::State& state) {
    std::string strMerged = Access::sysConf(bulletController()).szUIStyle;
    for (auto _ : state) {
        TiXmlDocument objDoc;
        objDoc.Parse(strMerged.c_str());
        benchmark::DoNotOptimize(print(objDoc));
    }
}
BENCHMARK(BM_Floor_StyleXml)->Unit(benchmark::kMicrosecond);

void BM_GetAllParameters(benchmark::State& state) {
    ISensorController& objCtl = bulletController();
    for (auto _ : state) {
        std::string strAll;
        objCtl.getAllParameters(strAll);
        benchmark::DoNotOptimize(strAll);
    }
}
BENCHMARK(BM_GetAllParameters)->Unit(benchmark::kMicrosecond);

// The least for the export: reading and parsing the merged style file for the shutter marker,
// and printing the scheme as pair text.
void BM_Floor_ExportXml(benchmark::State& state) {
    ISensorController& objCtl = bulletController();
    std::string strPath = bench::rootPath("/tmp/merge_style_ch1.xml");
    const KeyVal* pArr = Access::scheme(objCtl, 0);
    std::vector<KeyVal> vecRecords(pArr, pArr + Access::keyValSum(objCtl));
    for (auto _ : state) {
        TiXmlDocument objDoc;
        objDoc.LoadFile(strPath.c_str());
        std::string strAll;
        keyval_st2str(strAll, vecRecords.data(), static_cast<unsigned>(vecRecords.size()));
        benchmark::DoNotOptimize(strAll);
    }
}
BENCHMARK(BM_Floor_ExportXml)->Unit(benchmark::kMicrosecond);

// A style with as many tabs as the element cap allows, and a diversity block with as many
// operations of one kind as it allows, each far from the first tab: "Delete" and "Modify" take
// the last tab still untouched (a Modify puts a tab with a new key in its place), "AddAfter"
// adds every new tab directly after the last one, so that the new tabs always go into the same
// place.
struct MergeDocs {
    std::string strStyle;
    std::string strDiversity;
};

MergeDocs docsAtCaps(const std::string& p_strOp) {
    const size_t nTabs = luxtune::kXmlMaxElements - 1;
    MergeDocs docs;
    docs.strStyle = "<S>";
    for (size_t i = 0; i < nTabs; ++i)
        docs.strStyle += "<T key=\"t" + std::to_string(i) + "\"/>";
    docs.strStyle += "</S>";
    const size_t nOps = p_strOp == "Delete" ? nTabs : nTabs / 2;  // or two elements each
    docs.strDiversity = "<D lensId=\"3\">";
    for (size_t i = 0; i < nOps; ++i) {
        std::string strKey = std::to_string(p_strOp == "AddAfter" ? nTabs - 1 : nTabs - 1 - i);
        std::string strNewTab =
            p_strOp == "Delete" ? "" : "<T key=\"u" + std::to_string(nTabs - 1 - i) + "\"/>";
        docs.strDiversity +=
            "<" + p_strOp + " tab_key=\"t" + strKey + "\">" + strNewTab + "</" + p_strOp + ">";
    }
    docs.strDiversity += "</D>";
    return docs;
}

void BM_MergeAtCaps(benchmark::State& state, const char* p_szOp) {
    bench::useDevice("bullet");  // the merged file goes under the benchmark's root
    MergeDocs docs = docsAtCaps(p_szOp);
    ModuleConfig stModule;
    memset(&stModule, 0, sizeof stModule);
    strcpy(stModule.szDetail, "(lensId=3)");
    for (auto _ : state) {
        state.PauseTiming();
        char* szStyle = strdup(docs.strStyle.c_str());
        std::string strDiversity = docs.strDiversity;
        state.ResumeTiming();
        mergeStyle(8, &stModule, &szStyle, &strDiversity[0]);
        state.PauseTiming();
        free(szStyle);
        state.ResumeTiming();
    }
    state.counters["style_bytes"] = static_cast<double>(docs.strStyle.size());
    state.counters["diversity_bytes"] = static_cast<double>(docs.strDiversity.size());
}
BENCHMARK_CAPTURE(BM_MergeAtCaps, delete, "Delete")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeAtCaps, modify, "Modify")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MergeAtCaps, add_after, "AddAfter")->Unit(benchmark::kMillisecond);

// The least for a merge: parsing both documents, printing the style, and one switch-file check
// for each device path the merge looks up (each operation's report re-reads the switch file),
// counted on a merge made first.
void BM_Floor_MergeAtCaps(benchmark::State& state, const char* p_szOp) {
    bench::useDevice("bullet");
    MergeDocs docs = docsAtCaps(p_szOp);
    long nLookups = 0;
    {
        ModuleConfig stModule;
        memset(&stModule, 0, sizeof stModule);
        strcpy(stModule.szDetail, "(lensId=3)");
        char* szStyle = strdup(docs.strStyle.c_str());
        std::string strDiversity = docs.strDiversity;
        long nBefore = zqsim::pathsMapped();
        mergeStyle(8, &stModule, &szStyle, &strDiversity[0]);
        nLookups = zqsim::pathsMapped() - nBefore;
        free(szStyle);
    }
    for (auto _ : state) {
        TiXmlDocument objStyle, objDiversity;
        objStyle.Parse(docs.strStyle.c_str());
        objDiversity.Parse(docs.strDiversity.c_str());
        benchmark::DoNotOptimize(print(objStyle));
        for (long i = 0; i < nLookups; ++i)
            updateDebugLevel();
    }
    state.counters["lookups"] = static_cast<double>(nLookups);
}
BENCHMARK_CAPTURE(BM_Floor_MergeAtCaps, delete, "Delete")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor_MergeAtCaps, modify, "Modify")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor_MergeAtCaps, add_after, "AddAfter")->Unit(benchmark::kMillisecond);

// One element with p_nCount attributes, or (p_nCount 0) with as many as a document at the size
// cap holds.
std::string manyAttributes(size_t p_nCount) {
    std::string str = "<S";
    for (size_t i = 0; p_nCount == 0 || i < p_nCount; ++i) {
        std::string strAttr = " a" + std::to_string(i) + "=\"\"";
        if (p_nCount == 0 && str.size() + strAttr.size() + 2 > luxtune::kXmlMaxBytes) break;
        str += strAttr;
    }
    return str + "/>";
}

void BM_ParseAttributes(benchmark::State& state, size_t p_nCount) {
    std::string strDoc = manyAttributes(p_nCount);
    bool bParsed = false;
    for (auto _ : state) {
        TiXmlDocument objDoc;
        bParsed = luxtune::xmlLoadMem(objDoc, strDoc.c_str(), TIXML_ENCODING_UTF8);
    }
    state.counters["bytes"] = static_cast<double>(strDoc.size());
    state.counters["parsed"] = bParsed;
}
BENCHMARK_CAPTURE(BM_ParseAttributes, at_cap, luxtune::kXmlMaxAttributes)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ParseAttributes, size_cap, 0)->Unit(benchmark::kMicrosecond);

}  // namespace

static const bool g_bFloors = [] {
    bench::registerFloor("BM_Init/bullet", "BM_Floor_InitXml/bullet");
    bench::registerFloor("BM_Init/thermal_dual", "BM_Floor_InitXml/thermal_dual");
    bench::registerFloor("BM_GetUIStyleFile", "BM_Floor_StyleXml");
    bench::registerFloor("BM_GetAllParameters", "BM_Floor_ExportXml");
    bench::registerFloor("BM_MergeAtCaps/delete", "BM_Floor_MergeAtCaps/delete");
    bench::registerFloor("BM_MergeAtCaps/modify", "BM_Floor_MergeAtCaps/modify");
    bench::registerFloor("BM_MergeAtCaps/add_after", "BM_Floor_MergeAtCaps/add_after");
    return true;
}();

namespace bench {

// The heap one initialised controller holds, beyond what the process held before it.
void heapFigure() {
    useDevice("bullet");
    startController(1)->uinit();  // one-time allocations of the process happen here
    size_t nBefore = mallinfo2().uordblks;
    std::unique_ptr<ISensorController> pCtl = startController(1);
    size_t nAfter = mallinfo2().uordblks;
    char szBuf[64];
    snprintf(szBuf, sizeof szBuf, "%.1f KiB", static_cast<double>(nAfter - nBefore) / 1024.0);
    addFigure("heap held by one initialised controller (bullet)", szBuf);
    pCtl->uinit();
}

}  // namespace bench
