// SPDX-License-Identifier: Apache-2.0
// A hostile device: missing, empty, unreadable and oversized configuration files, a read-only
// disk and a full one. Each is reported and the controller keeps serving what it can.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "Captured.h"
#include "DeviceFixture.h"
#include "ZqSim.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Starts full controllers on a simulated device whose files are damaged one at a time, and checks
// that each fault is printed while the controller still serves key writes and reads. The fixture's
// root() holds the device files, and zqsim injects unreadable files, a read-only or full disk and
// power cuts. captured() collects the printed reports. The tests write back every file they damage
// and lift every injected fault afterwards, so later cases start on a healthy device. Controllers
// are kept in m_vecControllers.
constexpr const char* kStyle = "/hd1/moduleConfig/sensorConfig/style/Style.xml";
constexpr const char* kDiversity =
    "/hd1/moduleConfig/sensorConfig/styleDiversity/StyleDiversity.xml";
constexpr const char* kMachine = "/mnt/mtd/code/factory_setting/machineinfo.ini";
constexpr const char* kModules = "/hd1/moduleConfig/moduleConfig.xml";

// Finds p_nKey in a list of stored records. A missing key yields 0xDEADBEEF, which makes the flush
// test's comparison with 42 fail.
u32 valueIn(const std::vector<KeyVal>& p_vec, u32 p_nKey) {
    for (const KeyVal& kv : p_vec) {
        if (kv.key == p_nKey) return kv.value;
    }
    return 0xDEADBEEF;
}

// Adds one shared start-up sequence on channel 1, so every damage case goes through the same init,
// write, read, flush and uinit steps.
class HostileEnvTest : public DeviceFixture {
  protected:
    // Starts channel 1 on the damaged device and checks that it serves a key write and read.
    std::string startAndServe() {
        ModuleConfigure objModule = moduleFor(1);
        // The fixture's vector owns each controller, so the controller outlives this helper.
        m_vecControllers.push_back(std::make_unique<ISensorController>());
        ISensorController& objCtl = *m_vecControllers.back();
        objCtl.setChannelID(1);
        objCtl.setVideoStreamModule(&m_objVideo);
        std::string strOut = captured([&] {
            EXPECT_TRUE(objCtl.init(objModule));
            EXPECT_EQ(0, objCtl.setParameter(KEY_BRIGHTNESS, 42, true));
            int nValue = 0;
            EXPECT_TRUE(objCtl.getParameter(KEY_BRIGHTNESS, nValue));
            EXPECT_EQ(42, nValue);
            // Flush, the style query and the full dump run even on a damaged device; only
            // getAllParameters' success is checked, not the style text.
            objCtl.flush();
            std::string strStyle = objCtl.getUIStyleFile();
            std::string strAll;
            EXPECT_TRUE(objCtl.getAllParameters(strAll));
            objCtl.uinit();
        });
        // Every kind of damage must leave the same sensor status 1 after uinit.
        EXPECT_EQ(1, objCtl.getSensorStatus());
        return strOut;
    }
};

TEST_F(HostileEnvTest, DamagedConfigurationFilesAreReportedAndPassedOver) {
    // Two megabytes, which is over the 1048576-byte limit named in the style loader's report.
    const std::string strHuge(2 * 1024 * 1024, ' ');
    const struct {
        const char* szPath;
        const char* szDamage;  // "missing", "empty", "huge", "unreadable"
        const char* szReport;
    } cases[] = {
        {kStyle, "missing", "loadFromFile(strStyleFileName.c_str(), p_stSysConf->szUIStyle"},
        {kStyle, "empty", "loadFromFile(strStyleFileName.c_str(), p_stSysConf->szUIStyle"},
        {kStyle, "huge", "a style document holds at most 1048576 bytes"},
        {kStyle, "unreadable", "loadFromFile(strStyleFileName.c_str(), p_stSysConf->szUIStyle"},
        {kDiversity, "missing", "loadFromFile(strStyleDivFileName.c_str(), ui_styleDiversity"},
        {kDiversity, "huge", "a style document holds at most 1048576 bytes"},
        {kDiversity, "unreadable", "loadFromFile(strStyleDivFileName.c_str(), ui_styleDiversity"},
        {kMachine, "missing", "SystemInfoParser::parseMachineInfo("},
        {kMachine, "empty", "SystemInfoParser::parseMachineInfo("},
        {kMachine, "unreadable", "SystemInfoParser::parseMachineInfo("},
        {kMachine, "huge", "SystemInfoParser::parseMachineInfo("},
        {kModules, "missing", nullptr},
        {kModules, "unreadable", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.szPath) + " " + c.szDamage);
        // The original content is saved and written back at the end of each case, so only one file
        // is damaged at a time.
        std::string strSaved = root().read(c.szPath);
        std::string strDamage = c.szDamage;
        if (strDamage == "missing") root().remove(c.szPath);
        if (strDamage == "empty") root().write(c.szPath, "");
        if (strDamage == "huge") root().write(c.szPath, strHuge);
        // An unreadable file stays in place but fails to open through zqsim; an empty path resets
        // this once the case is done.
        if (strDamage == "unreadable") zqsim::setUnreadable(c.szPath);
        std::string strOut = startAndServe();
        // Damage to moduleConfig.xml has no expected report; the only requirement is that the
        // controller still serves.
        if (c.szReport) {
            EXPECT_THAT(strOut, HasSubstr(c.szReport));
        }
        zqsim::setUnreadable("");
        root().write(c.szPath, strSaved);
    }
}

// The text with p_strFrom replaced by p_strTo, which must be there.
std::string edited(const std::string& p_strText, const std::string& p_strFrom,
                   const std::string& p_strTo) {
    size_t nAt = p_strText.find(p_strFrom);
    EXPECT_NE(std::string::npos, nAt) << p_strFrom;
    // Returning the text unchanged after the failed expectation lets the test go on and report its
    // other checks.
    if (nAt == std::string::npos) return p_strText;
    return p_strText.substr(0, nAt) + p_strTo + p_strText.substr(nAt + p_strFrom.size());
}

TEST_F(HostileEnvTest, PaddedAndLatin1DocumentsAreReadWhole) {
    // Flash images carry zero padding after a document; older tools wrote labels in Latin-1.
    const std::string strPadding(4096, '\0');
    // The KEY_DELAY default is raised from 5 to 7, so reading 7 back shows that the edited
    // document was loaded.
    const std::string strStyle = edited(root().read(kStyle), "value=\"5\" name=\"KEY_DELAY\"",
                                        "value=\"7\" name=\"KEY_DELAY\"");
    const std::string strLatin1 = "D\xE9lai de bascule";
    const std::string strDiversity = root().read(kDiversity);
    const std::string strLatin1Div = "Lumi\xE8re blanche";
    const struct {
        const char* szPath;
        std::string strContent;
        std::string strInStyle;  // in the merged style
        int nDelay;
    } cases[] = {
        {kStyle, strStyle + strPadding, "name=\"KEY_DELAY\"", 7},
        {kStyle, edited(strStyle, "label=\"Switch delay\"", "label=\"" + strLatin1 + "\""),
         strLatin1, 7},
        // The bullet's board selects the block that adds the white-light tab.
        {kDiversity, strDiversity + strPadding, "name=\"KEY_WHITE_SWITCH\"", 5},
        {kDiversity,
         edited(strDiversity, "label=\"White light\">", "label=\"" + strLatin1Div + "\">"),
         strLatin1Div, 5},
    };
    // Each case writes one altered document and starts a fresh controller. It then checks that the
    // merged UI style contains the case's marker, that KEY_DELAY reads back the expected value,
    // and that scheme 0 on disk stores it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.szPath) + " " + c.strInStyle);
        std::string strSaved = root().read(c.szPath);
        root().write(c.szPath, c.strContent);
        m_vecControllers.push_back(std::make_unique<ISensorController>());
        ISensorController& objCtl = *m_vecControllers.back();
        objCtl.setChannelID(1);
        objCtl.setVideoStreamModule(&m_objVideo);
        ModuleConfigure objModule = moduleFor(1);
        std::string strUiStyle;
        int nValue = 0;
        std::string strOut = captured([&] {
            EXPECT_TRUE(objCtl.init(objModule));
            strUiStyle = objCtl.getUIStyleFile();
            EXPECT_TRUE(objCtl.getParameter(KEY_DELAY, nValue));
            objCtl.uinit();
        });
        // No LoadMem( report may appear, so the trailing padding and the Latin-1 labels must both
        // parse without error.
        EXPECT_THAT(strOut, Not(HasSubstr("LoadMem(")));
        EXPECT_THAT(strUiStyle, HasSubstr(c.strInStyle));
        EXPECT_EQ(c.nDelay, nValue);
        std::vector<KeyVal> vecScheme = stored(schemeFile(1, 0));
        EXPECT_TRUE(std::any_of(vecScheme.begin(), vecScheme.end(), [&](const KeyVal& r) {
            return r.key == KEY_DELAY && static_cast<int>(r.value) == c.nDelay;
        }));
        root().write(c.szPath, strSaved);
        // All eight scheme files of channel 1 are removed, so the next case builds its schemes
        // from its own document instead of values stored by this one.
        for (u32 nScheme = 0; nScheme < 8; ++nScheme)
            root().remove(schemeFile(1, nScheme));
    }
}

TEST_F(HostileEnvTest, ReadOnlyDiskKeepsTheSchemesInMemory) {
    zqsim::setReadOnly(true);
    std::string strOut = startAndServe();
    EXPECT_THAT(strOut, HasSubstr("file.open(file_name, ZqFile::modeWrite | "
                                  "ZqFile::modeTruncate)   ~~~Assertion failed."));
    // The failed open is printed and no scheme file appears, yet startAndServe still reads 42 back
    // from memory.
    EXPECT_FALSE(root().exists(schemeFile(1, 0)));
    zqsim::setReadOnly(false);
}

TEST_F(HostileEnvTest, FullDiskLeavesNoHalfWrittenFile) {
    // A first start and stop on a healthy disk creates scheme 0, giving the content that the
    // failed save must leave untouched.
    start(1).uinit();
    std::string strBefore = root().read(schemeFile(1, 0));
    // With only 100 bytes free the write comes up short, which prints the size assertion.
    zqsim::setDiskSpace(100);
    ISensorController& objCtl = start(1);
    std::string strOut = captured([&] {
        objCtl.setParameter(KEY_BRIGHTNESS, 42, true);
        objCtl.flush();
        objCtl.uinit();
    });
    EXPECT_THAT(strOut, HasSubstr("nSize == sizeof(KeyVal)*p_nKeyValSum   ~~~Assertion failed."));
    EXPECT_EQ(strBefore, root().read(schemeFile(1, 0))) << "the old scheme stays whole";
    // No temporary file may remain beside the scheme after the failed write.
    EXPECT_TRUE(root().tempFilesOf(schemeFile(1, 0)).empty());
    zqsim::setDiskSpace(-1);
}

// A save that does not reach the file is not a success: flush answers 508, the file keeps the
// scheme it held, and the report says why in the system's words.
TEST_F(HostileEnvTest, FlushThatDoesNotReachTheFileSaysSoAndWhy) {
    // Host path of scheme 0; the last case puts a directory there in place of the file.
    const std::string strFolder = root().host(schemeFile(1, 0));
    const struct {
        const char* szFault;
        std::function<void()> fnArm;
        const char* szWhy;
    } cases[] = {
        {"disk full", [] { zqsim::setDiskSpace(100); }, "not saved: No space left on device"},
        {"read-only disk", [] { zqsim::setReadOnly(true); }, "not saved: Read-only file system"},
        {"power cut", [] { zqsim::armPowerCut(1); }, "not saved: Input/output error"},
        {"a folder at the name",
         [&] {
             // The file is unlinked and replaced by a directory of the same name, so opening it
             // for writing fails with Is a directory.
             unlink(strFolder.c_str());
             mkdir(strFolder.c_str(), 0755);
         },
         "not saved: Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szFault);
        ISensorController& objCtl = start(1);
        std::string strBefore = root().read(schemeFile(1, 0));
        objCtl.setParameter(KEY_BRIGHTNESS, 42, true);
        // The fault is armed after setParameter, so only the flush meets it.
        c.fnArm();
        int nStatus = 0;
        std::string strOut = captured([&] { nStatus = objCtl.flush(); });
        // Faults are cleared straight after the failed flush, so the retry below runs on a healthy
        // disk.
        zqsim::clearFileFaults();
        EXPECT_EQ(508, nStatus);
        EXPECT_THAT(strOut, HasSubstr(c.szWhy));
        // rmdir succeeds only in the directory case, where it also removes the directory; in every
        // other case the old file must be unchanged.
        if (rmdir(strFolder.c_str()) != 0) {
            EXPECT_EQ(strBefore, root().read(schemeFile(1, 0))) << "the old scheme stays whole";
        }
        // The retry must succeed and store 42, showing the failed flush did not drop the unsaved
        // value.
        EXPECT_EQ(0, objCtl.flush()) << "the healthy disk takes it";
        EXPECT_EQ(42u, valueIn(stored(schemeFile(1, 0)), KEY_BRIGHTNESS));
        captured([&] { objCtl.uinit(); });
        // Scheme 0 is removed, so the next start builds it again and each fault case starts from
        // the same file.
        root().remove(schemeFile(1, 0));
    }
}

}  // namespace
