// SPDX-License-Identifier: Apache-2.0
// Power cuts at every disk operation of every save, with every outcome the disk model allows for
// data and names not yet synced: afterwards each file is its old or its new version, whole
// (never empty, short, torn or mixed), and the next start is clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "Captured.h"
#include "DeviceFixture.h"
#include "SensorFile.h"
#include "ZqSim.h"

namespace {

using zqsim::CutOutcome;
using zqsim::UnsyncedData;

const std::string kVersionFile = "/mnt/mtd/code/config_file/snsversion.cfg";
const std::string kMergedStyle = "/tmp/merge_style_ch1.xml";

// What a file holds; nothing when it is absent.
using Content = std::optional<std::string>;
using DiskState = std::map<std::string, Content>;

std::string describe(const CutOutcome& p_stOutcome) {
    static const char* const kData[] = {"data lost", "data kept", "data emptied", "data torn"};
    std::ostringstream out;
    out << kData[static_cast<int>(p_stOutcome.data)];
    if (p_stOutcome.data == UnsyncedData::torn) {
        out << " after " << p_stOutcome.tornBlocks << " blocks, "
            << (p_stOutcome.tornNewLength ? "new" : "old") << " length";
    }
    out << ", names " << (p_stOutcome.namesSurvive ? "kept" : "lost");
    return out.str();
}

// A file's content for a report: absent, or its size and how far it matches each version.
std::string show(const Content& p_objNow, const Content& p_objOld, const Content& p_objNew) {
    if (!p_objNow) return "absent";
    std::ostringstream out;
    out << p_objNow->size() << " bytes";
    for (const auto& version : {std::make_pair("old", p_objOld), std::make_pair("new", p_objNew)}) {
        if (!version.second) continue;
        const std::string& a = *p_objNow;
        const std::string& b = *version.second;
        size_t n = 0;
        while (n < a.size() && n < b.size() && a[n] == b[n])
            ++n;
        out << "; its first " << n << " bytes match the " << version.first << " version ("
            << b.size() << " bytes)";
    }
    return out.str();
}

// The files whose content differs, for a report.
std::string differences(const DiskState& p_objA, const DiskState& p_objB) {
    std::string strFiles;
    for (const auto& entry : p_objA) {
        auto it = p_objB.find(entry.first);
        if (it == p_objB.end() || it->second != entry.second)
            strFiles += (strFiles.empty() ? "" : ", ") + entry.first;
    }
    return strFiles;
}

std::string le32(u32 p_nValue) {
    return std::string(reinterpret_cast<const char*>(&p_nValue), sizeof p_nValue);
}

// A scheme file a user changed: values in both of its blocks differ from the factory's.
std::string userScheme(std::string p_strFactory, u32 p_nScheme) {
    for (size_t nRecord : {size_t{6}, size_t{69}}) {
        u32 nValue = 60 + p_nScheme;
        memcpy(&p_strFactory[nRecord * sizeof(KeyVal) + 4], &nValue, sizeof nValue);
    }
    return p_strFactory;
}

u32 valueIn(const std::string& p_strScheme, u32 p_nKey) {
    for (size_t i = 0; i + sizeof(KeyVal) <= p_strScheme.size(); i += sizeof(KeyVal)) {
        KeyVal stRecord;
        memcpy(&stRecord, p_strScheme.data() + i, sizeof stRecord);
        if (stRecord.key == p_nKey) return stRecord.value;
    }
    return 0xFFFFFFFF;
}

// One save under the sweep.
struct Save {
    Save(std::function<void()> p_fnPrepare, std::function<void()> p_fnRun,
         std::vector<std::string> p_vecFiles, std::set<std::string> p_setDeleted = {})
        : prepare(std::move(p_fnPrepare)),
          run(std::move(p_fnRun)),
          vecFiles(std::move(p_vecFiles)),
          setDeleted(std::move(p_setDeleted)) {}

    std::function<void()> prepare;  // the old version of every file, and what the save needs
    std::function<void()> run;      // the save itself
    std::vector<std::string> vecFiles;
    std::set<std::string> setDeleted;  // deleted first and written anew: absent in between
    bool bNextStartCompletes = false;  // the next start finishes the save: every file is new
};

struct Sweep {
    DiskState old, now;  // before the save, and after it ran without a cut
    int nOperations = 0;
    int nCuts = 0;
    std::vector<std::string> vecProblems;
};

std::string listed(const std::vector<std::string>& p_vecProblems) {
    std::ostringstream out;
    for (size_t i = 0; i < p_vecProblems.size() && i < 20; ++i)
        out << "\n  " << p_vecProblems[i];
    if (p_vecProblems.size() > 20) out << "\n  ... " << p_vecProblems.size() - 20 << " more";
    return out.str();
}

class PowerCutTest : public DeviceFixture {
  protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        start(1);
        stopControllers();
        m_objBaseline = state(libraryFiles());  // the sample tree's files as a start leaves them
    }

    std::vector<std::string> libraryFiles() const {
        return {schemeFile(1, 0), schemeFile(1, 1), schemeFile(1, 2),
                schemeFile(1, 3), kVersionFile,     kMergedStyle};
    }
    std::set<std::string> schemeFiles() const {
        return {schemeFile(1, 0), schemeFile(1, 1), schemeFile(1, 2), schemeFile(1, 3)};
    }
    DiskState withUserSchemes(DiskState p_objState) const {
        for (u32 s = 0; s < 4; ++s)
            p_objState[schemeFile(1, s)] = userScheme(*p_objState[schemeFile(1, s)], s);
        return p_objState;
    }

    DiskState state(const std::vector<std::string>& p_vecFiles) const {
        DiskState objState;
        for (const std::string& strFile : p_vecFiles) {
            objState[strFile] =
                root().exists(strFile) ? Content(root().read(strFile)) : Content(std::nullopt);
        }
        return objState;
    }
    // Puts the files back as p_objState has them, with no temporary file beside them.
    void putState(const DiskState& p_objState) const {
        for (const auto& entry : p_objState) {
            root().removeTempFilesOf(entry.first);
            if (entry.second) {
                root().write(entry.first, *entry.second);
            } else {
                root().remove(entry.first);
            }
        }
    }
    void stopControllers() {
        for (auto& pCtl : m_vecControllers)
            pCtl->uinit();
        m_vecControllers.clear();
    }
    std::string bytesOf(ISensorController& p_objCtl, u32 p_nScheme) {
        return std::string(reinterpret_cast<const char*>(Access::scheme(p_objCtl, p_nScheme)),
                           Access::keyValSum(p_objCtl) * sizeof(KeyVal));
    }

    // The save run whole gives the new version of every file; then the power fails at each of
    // its operations in turn, with every outcome that can differ there.
    Sweep sweep(const Save& p_stSave) {
        Sweep r;
        p_stSave.prepare();
        r.old = state(p_stSave.vecFiles);
        zqsim::armPowerCut(INT_MAX);
        p_stSave.run();
        r.nOperations = zqsim::diskOperations();
        zqsim::clearPowerCut();
        stopControllers();
        r.now = state(p_stSave.vecFiles);
        for (int nAt = 1; nAt <= r.nOperations; ++nAt) {
            cutOnce(p_stSave, nAt, CutOutcome(), r);
            // Outcomes that would leave the very same files as another are run once.
            for (const CutOutcome& stOutcome : zqsim::distinctOutcomesOfLastCut()) {
                if (stOutcome.data != UnsyncedData::lost || stOutcome.namesSurvive)
                    cutOnce(p_stSave, nAt, stOutcome, r);
            }
        }
        RecordProperty("operations", r.nOperations);
        RecordProperty("cuts", r.nCuts);
        return r;
    }

    // One cut; what it left goes to r.vecProblems.
    void cutOnce(const Save& p_stSave, int p_nAt, const CutOutcome& p_stOutcome, Sweep& r) {
        const std::string strWhere =
            "cut at operation " + std::to_string(p_nAt) + " (" + describe(p_stOutcome) + ")";
        p_stSave.prepare();
        zqsim::armPowerCut(p_nAt, p_stOutcome);
        p_stSave.run();
        bool bCut = zqsim::powerCutHappened();
        zqsim::clearPowerCut();
        stopControllers();
        ++r.nCuts;
        if (!bCut) r.vecProblems.push_back(strWhere + ": the save made no such operation");
        for (const auto& entry : state(p_stSave.vecFiles)) {
            const Content& objOld = r.old.at(entry.first);
            const Content& objNew = r.now.at(entry.first);
            bool bDeleted = !entry.second && p_stSave.setDeleted.count(entry.first) != 0;
            if (entry.second == objOld || entry.second == objNew || bDeleted) continue;
            r.vecProblems.push_back(entry.first + " after a " + strWhere + ": " +
                                    show(entry.second, objOld, objNew));
        }
        checkNextStart(r, p_stSave.bNextStartCompletes, strWhere, r.vecProblems);
    }

    // A fresh controller on the same root starts, leaves no temporary file behind and whole
    // scheme files. p_bCompletes: the start finishes the save: every file is then the new one.
    void checkNextStart(const Sweep& r, bool p_bCompletes, const std::string& p_strWhere,
                        std::vector<std::string>& p_vecProblems) {
        ISensorController& objNext = start(1);
        bool bStarted = objNext.getSensorStatus() == 1 && Access::keyValSum(objNext) == 102;
        stopControllers();
        if (!bStarted) p_vecProblems.push_back("no clean start after a " + p_strWhere);
        for (const std::string& strFile : libraryFiles()) {
            if (!root().tempFilesOf(strFile).empty())
                p_vecProblems.push_back(strFile + ".tmp... left after a " + p_strWhere);
        }
        DiskState objState = state(libraryFiles());
        checkSchemes(r, objState, "the start that followed a " + p_strWhere, p_vecProblems);
        std::string strLeft = differences(r.now, objState);
        if (p_bCompletes && !strLeft.empty())
            p_vecProblems.push_back(strLeft + ": the start after a " + p_strWhere +
                                    " did not finish the save");
    }

    // Each scheme file is whole: its old or its new version, or the factory one a start makes.
    void checkSchemes(const Sweep& r, const DiskState& p_objState, const std::string& p_strWhen,
                      std::vector<std::string>& p_vecProblems) {
        for (const std::string& strFile : schemeFiles()) {
            const Content& objNow = p_objState.at(strFile);
            const Content& objFactory = m_objBaseline.at(strFile);
            const Content& objOld = r.old.count(strFile) ? r.old.at(strFile) : objFactory;
            const Content& objNew = r.now.count(strFile) ? r.now.at(strFile) : objFactory;
            if (objNow == objFactory || objNow == objOld || objNow == objNew) continue;
            p_vecProblems.push_back(strFile + " after " + p_strWhen + ": " +
                                    show(objNow, objOld, objNew));
        }
    }

    DiskState m_objBaseline;
    ISensorController* m_pCtl = nullptr;
};

TEST_F(PowerCutTest, FlushLeavesTheOldOrTheNewScheme) {
    std::string strNew;
    Save stSave{[&] {
                    putState(m_objBaseline);
                    m_pCtl = &start(1);
                    captured([&] {
                        m_pCtl->setParameter(KEY_BRIGHTNESS, 77, true);    // first block
                        m_pCtl->setParameter(KEY_3D_NR_STRG_M, 77, true);  // second block
                    });
                    strNew = bytesOf(*m_pCtl, 0);
                },
                [&] { captured([&] { m_pCtl->flush(); }); }, libraryFiles()};
    Sweep r = sweep(stSave);
    EXPECT_EQ(strNew, r.now.at(schemeFile(1, 0))) << "without a cut the save completes";
    const std::string& strOld = *r.old.at(schemeFile(1, 0));
    ASSERT_NE(strOld.substr(0, 512), strNew.substr(0, 512));
    ASSERT_NE(strOld.substr(512), strNew.substr(512));
    EXPECT_TRUE(r.vecProblems.empty()) << listed(r.vecProblems);
    EXPECT_GE(r.nOperations, 4) << "open, write, sync and rename each met a cut";
}

TEST_F(PowerCutTest, MirrorSaveLeavesTheOldOrTheNewScheme) {
    Save stSave{[&] {
                    putState(m_objBaseline);
                    m_pCtl = &start(1);
                    captured([&] { m_pCtl->setParameter(KEY_BRIGHTNESS, 77, true); });
                },
                [&] { captured([&] { m_pCtl->setMirrorMode(1); }); }, libraryFiles()};
    Sweep r = sweep(stSave);
    EXPECT_EQ(0u, valueIn(*r.old.at(schemeFile(1, 0)), KEY_MIRROR));
    EXPECT_EQ(1u, valueIn(*r.now.at(schemeFile(1, 0)), KEY_MIRROR));
    EXPECT_TRUE(r.vecProblems.empty()) << listed(r.vecProblems);
}

TEST_F(PowerCutTest, VersionFileIsTheOldOrTheNewVersion) {
    u32 nVersion = 0;
    memcpy(&nVersion, m_objBaseline.at(kVersionFile)->data(), sizeof nVersion);
    DiskState objOlder = m_objBaseline;
    objOlder[kVersionFile] = le32(nVersion - 1);
    Save stSave{[&] { putState(objOlder); }, [&] { captured([&] { setVersion(nVersion); }); },
                libraryFiles()};
    Sweep r = sweep(stSave);
    EXPECT_EQ(le32(nVersion), r.now.at(kVersionFile));
    EXPECT_TRUE(r.vecProblems.empty()) << listed(r.vecProblems);
}

TEST_F(PowerCutTest, MergedStyleWrittenAtStartIsTheOldOrTheNewOne) {
    const std::string& strMerged = *m_objBaseline.at(kMergedStyle);
    DiskState objOlder = m_objBaseline;
    // An older merge: other bytes in every block, and another length.
    objOlder[kMergedStyle] = std::string(strMerged.rbegin() + 700, strMerged.rend());
    Save stSave{[&] { putState(objOlder); }, [&] { start(1); }, libraryFiles()};
    stSave.bNextStartCompletes = true;
    Sweep r = sweep(stSave);
    EXPECT_EQ("", differences(m_objBaseline, r.now));
    EXPECT_TRUE(r.vecProblems.empty()) << listed(r.vecProblems);
}

TEST_F(PowerCutTest, RecreatingTheSchemeFilesAtStartSurvivesACutAnywhere) {
    DiskState objStale = withUserSchemes(m_objBaseline);
    objStale[kVersionFile] = std::nullopt;  // every scheme file is deleted and recreated
    Save stSave{[&] { putState(objStale); }, [&] { start(1); }, libraryFiles(), schemeFiles()};
    stSave.bNextStartCompletes = true;
    Sweep r = sweep(stSave);
    EXPECT_EQ("", differences(m_objBaseline, r.now)) << "the factory values, this version";
    EXPECT_TRUE(r.vecProblems.empty()) << listed(r.vecProblems);
    EXPECT_GE(r.nOperations, 20) << "four scheme files and the version file, five operations each";
}

TEST_F(PowerCutTest, ResetRecreatesTheSchemeFilesWhateverTheCut) {
    Save stSave{[&] {
                    putState(withUserSchemes(m_objBaseline));
                    m_pCtl = &start(1);
                },
                [&] { captured([&] { m_pCtl->resetParameters(); }); }, libraryFiles(),
                schemeFiles()};
    Sweep r = sweep(stSave);
    for (u32 s = 0; s < 4; ++s)
        EXPECT_EQ(50u, valueIn(*r.now.at(schemeFile(1, s)), KEY_BRIGHTNESS)) << "factory value";
    EXPECT_TRUE(r.vecProblems.empty()) << listed(r.vecProblems);
}

TEST_F(PowerCutTest, ReloadWritesNothing) {
    ISensorController& objCtl = start(1);
    objCtl.setParameter(KEY_BRIGHTNESS, 77, true);
    zqsim::armPowerCut(1);
    captured([&] { EXPECT_TRUE(objCtl.resetToLastParameters()); });
    EXPECT_FALSE(zqsim::powerCutHappened());
    EXPECT_EQ(0, zqsim::diskOperations());
    zqsim::clearPowerCut();
}

TEST_F(PowerCutTest, StartRemovesTemporaryFilesLeftBehind) {
    const std::string strOld = schemeFile(1, 2) + ".tmp";  // an earlier release's fixed name
    const std::string strCut = schemeFile(1, 2) + ".tmp-Ab3dE5gH7jK9mN1p";
    const std::string strVersionCut =
        "/mnt/mtd/code/config_file/snsversion.cfg.tmp-0123456789abcdef";
    const std::string strNotOurs = schemeFile(1, 2) + ".tmp-notes";
    for (const std::string& strName : {strOld, strCut, strVersionCut, strNotOurs})
        root().write(strName, "half a scheme");
    start(1).uinit();
    EXPECT_FALSE(root().exists(strOld));
    EXPECT_FALSE(root().exists(strCut));
    EXPECT_FALSE(root().exists(strVersionCut));
    EXPECT_TRUE(root().exists(strNotOurs)) << "only names a save could have made are removed";
}

// The model catches a save that rewrites the file in place: a cut before its data is synced
// can leave it empty, or torn between the two versions.
TEST_F(PowerCutTest, InPlaceRewriteWouldBeTornByACut) {
    const std::string strPath = "/mnt/mtd/code/config_file/plain.cfg";
    const std::string strNew(900, 'n');
    Save stSave{[&] { root().write(strPath, std::string(1000, 'o')); },
                [&] {
                    ZqFile objFile;
                    if (!objFile.open(strPath, ZqFile::modeWrite | ZqFile::modeTruncate)) return;
                    objFile.write(strNew.data(), static_cast<u32>(strNew.size()));
                    zqsim::syncFile(objFile);
                },
                {strPath}};
    Sweep r = sweep(stSave);
    EXPECT_EQ(strNew, r.now.at(strPath));
    EXPECT_TRUE(std::any_of(r.vecProblems.begin(), r.vecProblems.end(),
                            [&](const std::string& p_strProblem) {
                                return p_strProblem.rfind(strPath + " after a cut", 0) == 0;
                            }))
        << "no cut caught the rewrite in place";

    root().write(strPath, "old contents");
    zqsim::armPowerCut(2, {UnsyncedData::empty, 0, false, false});
    ZqFile objFile;
    ASSERT_TRUE(objFile.open(strPath, ZqFile::modeWrite | ZqFile::modeTruncate));
    EXPECT_EQ(0, objFile.write("new contents", 12));
    objFile.close();
    EXPECT_TRUE(zqsim::powerCutHappened());
    zqsim::clearPowerCut();
    EXPECT_EQ("", root().read(strPath));
}

}  // namespace
