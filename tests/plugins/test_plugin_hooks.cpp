// SPDX-License-Identifier: Apache-2.0
// The image pipe hooks: pipe mapping, SHDR strength and the zoom module's defog, with the vendor
// statuses they pass on and the error lines they print.
#include <regex>
#include <vector>

#include "PluginLoader.h"
#include "VendorIspSim.h"

namespace {

using vendorsim::Op;

// An item as the vendor holds it before the hook runs: every byte but the pipe word set, so
// that any byte the hook should leave alone shows if it changes.
std::vector<uint8_t> patternedItem(int p_nItem, uint8_t p_nFill) {
    // Every byte holds p_nFill and the length is the simulator's GetIq size for the item, so a
    // whole read can be compared byte for byte with the write. The defog tests tell pipes apart by
    // the fill: 0x11 on pipe 0 and 0x33 on pipe 3.
    return std::vector<uint8_t>(vendorsim::itemSize(Op::GetIq, p_nItem), p_nFill);
}

// Keeps the recorded calls of one op in their recorded order. The count covers everything since
// the last clearCalls or reset.
std::vector<vendorsim::Call> callsOf(Op p_eOp) {
    std::vector<vendorsim::Call> vecCalls;
    for (const vendorsim::Call& call : vendorsim::calls()) {
        if (call.op == p_eOp) vecCalls.push_back(call);
    }
    return vecCalls;
}

// The result is a pattern for regex_match, which must match the whole captured output. That output
// is a leading newline, the escaped "[ia err]" tag, any source line number through [0-9]+, and two
// trailing newlines, so any other printed text fails.
std::string errorLines(const char* p_szHook, const char* p_szItem, const char* p_szCode) {
    return std::string("\n\\[ia err\\]: file:ipipe_params  f:") + p_szHook + " l:[0-9]+   " +
           p_szItem + " failed! errcode:" + p_szCode + "\n\n";
}

using PluginHookTest = PluginTest;
// Each TEST_P below runs once for every sensor, and GetParam() gives the Sensor of that run.
INSTANTIATE_FOR_EVERY_SENSOR(PluginHookTest);

TEST_P(PluginHookTest, PipeGetMapsChannelsToPipes) {
    // Only the Imx675Slave sensor remaps: its channels 0 to 4 go to pipes 0, 2, 0, 0, 0, while
    // every other sensor uses the channel number as the pipe.
    const bool bSlave = GetParam() == Sensor::Imx675Slave;
    const int kSlavePipes[] = {0, 2, 0, 0, 0};
    for (int nChannel = 0; nChannel < 5; ++nChannel) {
        EXPECT_EQ(bSlave ? kSlavePipes[nChannel] : nChannel, plugin().pipeGet(nChannel))
            << "channel " << nChannel;
    }
}

TEST_P(PluginHookTest, SetHdrWritesTheScaledStrengthIntoThePipesItem) {
    // The expected words fit (strength & 0xFFF) * 16 held between 100 and 1000. For example, 7
    // gives 112, 6 gives 96 raised to 100, 63 gives 1008 cut to 1000, 4103 keeps 7 and gives 112,
    // and -1 keeps 4095 and gives 1000. Only a strength of exactly 0 writes nothing, while 4096,
    // whose low bits are also 0, writes 100.
    struct {
        int nStrength;
        int nWritten;  // -1: nothing written
    } const kCases[] = {{0, -1},    {1, 100},     {6, 100},    {7, 112},    {62, 992},
                        {63, 1000}, {4095, 1000}, {4096, 100}, {4103, 112}, {-1, 1000}};
    const int kPipe = 3;
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "strength " << c.nStrength);
        // Each case gets a fresh item and an empty call log, so the compare below sees only this
        // call's write against untouched bytes.
        vendorsim::setItem(kPipe, IQT_ITEM_SHDR_PARAM, patternedItem(IQT_ITEM_SHDR_PARAM, 0x5A));
        vendorsim::clearCalls();
        // setHdr returns 0 in every case, including strength 0 where it skips the write.
        EXPECT_EQ(0, plugin().setHdr(kPipe, c.nStrength));
        std::vector<vendorsim::Call> vecReads = callsOf(Op::GetIq);
        // Every case reads the pipe's item exactly once, even when nothing is written.
        ASSERT_EQ(1u, vecReads.size());
        EXPECT_EQ(kPipe, vecReads[0].pipe);
        std::vector<vendorsim::Call> vecWrites = callsOf(Op::SetIq);
        ASSERT_EQ(c.nWritten < 0 ? 0u : 1u, vecWrites.size());
        if (c.nWritten < 0) continue;
        // The expected write is the read item with the word stored little-endian at bytes 24 and
        // 25. For example, 992 = 0x03E0 puts 0xE0 at 24 and 0x03 at 25, and every other byte must
        // match the read.
        std::vector<uint8_t> vecExpected = vecReads[0].bytes;
        vecExpected[24] = static_cast<uint8_t>(c.nWritten);
        vecExpected[25] = static_cast<uint8_t>(c.nWritten >> 8);
        EXPECT_EQ(vecExpected, vecWrites[0].bytes);
        EXPECT_EQ(kPipe, vecWrites[0].pipe);
    }
}

// One vendor status case: the op that returns nStatus, what the hook must then return, how many
// SetIq calls it makes, and the errcode text expected in its printed lines.
struct StatusCase {
    Op eFailing;
    int nStatus;
    int nResult;
    size_t nWrites;
    const char* szCode;  // in the error lines; null when nothing is printed
};

// -4 counts as success, giving result 0 and no output. A failing GetIq stops the hook before any
// write, while a failing SetIq still shows as its one write call. Other statuses come back
// unchanged and print as 32-bit hex: -1 as 0xffffffff, -5 as 0xfffffffb, 7 as 0x7.
const StatusCase kStatusCases[] = {
    {Op::GetIq, -4, 0, 0, nullptr},       {Op::SetIq, -4, 0, 1, nullptr},
    {Op::GetIq, -1, -1, 0, "0xffffffff"}, {Op::SetIq, -1, -1, 1, "0xffffffff"},
    {Op::GetIq, -5, -5, 0, "0xfffffffb"}, {Op::SetIq, 7, 7, 1, "0x7"},
};

// Runs p_fnHook once per status case on p_nItem and checks result, writes and error lines.
template <typename Hook>
void expectStatusesPassedOn(Hook p_fnHook, const char* p_szHook, int p_nItem,
                            const char* p_szItem) {
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(::testing::Message() << "status " << c.nStatus);
        // A full reset between cases keeps a status set for an earlier case from staying in force.
        vendorsim::reset();
        vendorsim::setStatus(c.eFailing, p_nItem, c.nStatus);
        ::testing::internal::CaptureStdout();
        // Stdout is captured around the hook call alone, so only the hook's own printing is
        // compared.
        EXPECT_EQ(c.nResult, p_fnHook());
        std::string strOut = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.nWrites, callsOf(Op::SetIq).size());
        if (c.szCode) {
            EXPECT_TRUE(
                std::regex_match(strOut, std::regex(errorLines(p_szHook, p_szItem, c.szCode))))
                << strOut;
        } else {
            // A success or a -4 status must print nothing at all.
            EXPECT_EQ("", strOut);
        }
    }
}

// The two strings are the function name and item name the hook prints in its error line.
TEST_P(PluginHookTest, SetHdrTakesMinus4AsSuccessAndReportsOtherFailures) {
    const LoadedPlugin& objPlugin = plugin();
    expectStatusesPassedOn([&] { return objPlugin.setHdr(1, 30); }, "isp_set_hdr",
                           IQT_ITEM_SHDR_PARAM, "IQT_ITEM_SHDR_PARAM");
}

// Defog runs on the Pmd2041Z5 plug-in only, and each test starts from a reset vendor simulator.
class PluginDefogTest : public ::testing::Test {
  protected:
    void SetUp() override { vendorsim::reset(); }
    const LoadedPlugin& plugin() const { return LoadedPlugin::of(Sensor::Pmd2041Z5); }
};

// nWord272 and nStrength are the inputs. The other fields are the expected bytes 16 and 17 and the
// value every table entry's word and byte must take.
struct DefogCase {
    uint32_t nWord272;
    uint32_t nStrength;
    uint8_t nByte16;
    uint8_t nByte17;
    uint16_t nEntryWord;
    uint8_t nEntryByte;
};

// The item the hook should write back: the one read, changed only in its defog fields.
std::vector<uint8_t> defogItem(std::vector<uint8_t> p_vecRead, const DefogCase& c) {
    p_vecRead[16] = c.nByte16;
    p_vecRead[17] = c.nByte17;
    // Sixteen entries sit six bytes apart from offset 40 (40, 46, ..., 130). Each gets a
    // little-endian word in its first two bytes and a byte in its sixth, while its bytes two to
    // four keep what was read.
    for (size_t nEntry = 40; nEntry < 136; nEntry += 6) {
        p_vecRead[nEntry] = static_cast<uint8_t>(c.nEntryWord);
        p_vecRead[nEntry + 1] = static_cast<uint8_t>(c.nEntryWord >> 8);
        p_vecRead[nEntry + 5] = c.nEntryByte;
    }
    return p_vecRead;
}

TEST_F(PluginDefogTest, ReadsAndWritesTheChannelsOwnPipeInBothWays) {
    // With word 272 at 1, the strength moves bytes 16 and 17 and the entries stay at 128. With it
    // at 0, bytes 16 and 17 stay 3 and 6 and the strength moves the entries instead.
    const DefogCase kCases[] = {
        {1, 0, 7, 16, 128, 128},       {1, 4096, 6, 15, 128, 128},
        {1, 0x8000, 255, 2, 128, 128},  // both bytes wrap below zero
        {0, 0, 3, 6, 128, 128},        {0, 4096, 3, 6, 99, 99},
        {0, 20000, 3, 6, 65520, 240},  // t = 144 wraps the entries
    };
    const int kChannel = 3;  // pipe 3 on this sensor
    for (const DefogCase& c : kCases) {
        SCOPED_TRACE(::testing::Message()
                     << "word 272 " << c.nWord272 << " strength " << c.nStrength);
        vendorsim::reset();
        gst_po_params[kChannel].word272 = c.nWord272;
        // Different fills on pipes 0 and 3 let byte 4, outside every defog field, show which
        // pipe's item was read.
        vendorsim::setItem(0, IQT_ITEM_DEFOG_PARAM, patternedItem(IQT_ITEM_DEFOG_PARAM, 0x11));
        vendorsim::setItem(kChannel, IQT_ITEM_DEFOG_PARAM,
                           patternedItem(IQT_ITEM_DEFOG_PARAM, 0x33));
        EXPECT_EQ(0, plugin().defogSet(kChannel, c.nStrength));
        std::vector<vendorsim::Call> vecReads = callsOf(Op::GetIq);
        ASSERT_EQ(1u, vecReads.size());
        EXPECT_EQ(kChannel, vecReads[0].pipe) << "the read addresses the channel's pipe";
        std::vector<vendorsim::Call> vecWrites = callsOf(Op::SetIq);
        ASSERT_EQ(1u, vecWrites.size());
        EXPECT_EQ(kChannel, vecWrites[0].pipe);
        EXPECT_EQ(0x33, vecReads[0].bytes[4]) << "pipe 3's item was read, not pipe 0's";
        EXPECT_EQ(defogItem(vecReads[0].bytes, c), vecWrites[0].bytes);
    }
}

// Word 144 at 1 makes the hook return 0 without even the read. The same channel with 2 must get
// its write.
TEST_F(PluginDefogTest, LeavesAPipeAloneWhenWord144IsOne) {
    gst_po_params[2].word144 = 1;
    EXPECT_EQ(0, plugin().defogSet(2, 4096));
    EXPECT_TRUE(vendorsim::calls().empty());
    gst_po_params[2].word144 = 2;
    EXPECT_EQ(0, plugin().defogSet(2, 4096));
    EXPECT_EQ(1u, callsOf(Op::SetIq).size()) << "only the value 1 stops the hook";
}

// VENDOR_ISP_PIPE_NUM and -1 both lie outside the pipe records, and the hook returns -1 before any
// vendor call.
TEST_F(PluginDefogTest, RefusesAChannelWithoutAPipeRecord) {
    EXPECT_EQ(-1, plugin().defogSet(VENDOR_ISP_PIPE_NUM, 0));
    EXPECT_EQ(-1, plugin().defogSet(-1, 0));
    EXPECT_TRUE(vendorsim::calls().empty());
}

// This uses the same status table as setHdr, here on channel 1 with strength 100.
TEST_F(PluginDefogTest, TakesMinus4AsSuccessAndReportsOtherFailures) {
    const LoadedPlugin& objPlugin = plugin();
    expectStatusesPassedOn([&] { return objPlugin.defogSet(1, 100); }, "isp_defog_set",
                           IQT_ITEM_DEFOG_PARAM, "IQT_ITEM_DEFOG_PARAM");
}

}  // namespace
