// SPDX-License-Identifier: Apache-2.0
// Focus moves through the lens controls, their options and the status.
#include "test_onvif_imaging_fixture.h"

namespace {

// Adds two helpers over ImagingFixture: moveBy sends a Move with the given content inside Focus,
// and position reads the focus position from GetStatus, which is "(none)" or "(several)" unless
// exactly one is found.
class ImagingFocus : public ImagingFixture {
  protected:
    ox::Outcome moveBy(const std::string& focusMove) {
        return call("Move", token() + "<timg:Focus>" + focusMove + "</timg:Focus>");
    }
    std::string position() {
        Answer status(get("GetStatus"));
        return status.one("//tt:FocusStatus20/tt:Position");
    }
};

}  // namespace

TEST_F(ImagingFocus, AbsoluteAndRelativeMovesSetTheMotorPosition) {
    startSource("bullet");
    // Marking after the start leaves ispSets() holding only what the moves send.
    mark();
    ASSERT_TRUE(moveBy("<tt:Absolute><tt:Position>1200</tt:Position><tt:Speed>0.5</tt:Speed>"
                       "</tt:Absolute>")
                    .ok);
    // The absolute move sends a single set of the motor position with the requested value; the
    // speed is accepted but causes no set of its own.
    EXPECT_EQ(ispSets(), (std::vector<std::pair<int, u32>>{{KEY_MF_POSITION, 1200}}));
    EXPECT_EQ(position(), "1200");
    Answer status(get("GetStatus"));
    EXPECT_EQ(status.one("//tt:FocusStatus20/tt:MoveStatus"), "IDLE");
    ASSERT_TRUE(moveBy("<tt:Relative><tt:Distance>-200</tt:Distance></tt:Relative>").ok);
    // Relative distances add to the current position: 1200 minus 200 gives 1000.
    EXPECT_EQ(position(), "1000");
    // A distance past the end stops at the end.
    ASSERT_TRUE(moveBy("<tt:Relative><tt:Distance>-4000</tt:Distance></tt:Relative>").ok);
    // 1000 minus 4000 would be -3000, but the position stops at 0 instead of faulting, although
    // -4000 lies inside the relative options' range.
    EXPECT_EQ(position(), "0");
}

// A continuous move steps the lens in its direction (switching the focus to manual first, as
// the lens controls do); speed 0 and Stop send nothing.
TEST_F(ImagingFocus, ContinuousMovesStepInTheirDirection) {
    startSource("bullet");
    // Each speed comes with the sets it must cause, in order: a positive speed steps far, a
    // negative one steps near, and 0 causes none.
    const struct {
        const char* speed;
        std::vector<std::pair<int, u32>> sets;
    } cases[] = {
        {"0.5", {{KEY_AUTO_FOCUS_MODE, 1}, {KEY_FOCUS_FAR, 1}}},
        {"-1", {{KEY_AUTO_FOCUS_MODE, 1}, {KEY_FOCUS_NEAR, 1}}},
        {"0", {}},
    };
    for (const auto& c : cases) {
        // Marking per case means each case's sets are compared alone.
        mark();
        EXPECT_TRUE(moveBy(std::string("<tt:Continuous><tt:Speed>") + c.speed +
                           "</tt:Speed></tt:Continuous>")
                        .ok);
        EXPECT_EQ(ispSets(), c.sets) << c.speed;
    }
    mark();
    EXPECT_TRUE(get("Stop").ok);
    EXPECT_TRUE(ispSets().empty());
}

TEST_F(ImagingFocus, MovesOutsideTheOptionsAreRefusedUnsent) {
    startSource("bullet");
    mark();
    // These moves go past the options (4096 above the 4095 maximum, -1, a speed of 1.5), are not
    // numbers, are empty, or give two move kinds at once; each must fault as the client's.
    for (const char* focusMove :
         {"<tt:Absolute><tt:Position>4096</tt:Position></tt:Absolute>",
          "<tt:Absolute><tt:Position>-1</tt:Position></tt:Absolute>",
          "<tt:Absolute><tt:Position>NaN</tt:Position></tt:Absolute>",
          "<tt:Absolute><tt:Position>100</tt:Position><tt:Speed>fast</tt:Speed></tt:Absolute>",
          "<tt:Absolute/>", "<tt:Relative><tt:Distance>4096</tt:Distance></tt:Relative>",
          "<tt:Continuous><tt:Speed>1.5</tt:Speed></tt:Continuous>",
          "<tt:Continuous><tt:Speed>-INF</tt:Speed></tt:Continuous>", "",
          "<tt:Absolute><tt:Position>1</tt:Position></tt:Absolute>"
          "<tt:Continuous><tt:Speed>1</tt:Speed></tt:Continuous>"}) {
        EXPECT_EQ(faultCodes(moveBy(focusMove)), "env:Sender ter:InvalidArgVal ter:SettingsInvalid")
            << focusMove;
    }
    // The log was marked once before the loop, so this shows that none of the refused moves
    // reached the ISP.
    EXPECT_TRUE(ispSets().empty());
}

// The style allows positions up to 4095, the motor stops at 4000: the lens refuses.
TEST_F(ImagingFocus, ALensRefusalIsTheDevicesFault) {
    startSource("bullet");
    // 4050 passes the 4095 option check, so the refusal comes from the lens and is reported as
    // env:Receiver with ter:Action, not as the client's fault.
    EXPECT_EQ(faultCodes(moveBy("<tt:Absolute><tt:Position>4050</tt:Position></tt:Absolute>")),
              "env:Receiver ter:Action ter:SettingsInvalid");
}

TEST_F(ImagingFocus, ASourceWithoutLensHasNoMoves) {
    // Channel 2 of thermal-dual is a source whose options offer no Focus.
    startSource("thermal-dual", 2);
    mark();
    for (const char* op : {"Move", "Stop"}) {
        const std::string inner =
            token() + (std::string(op) == "Move"
                           ? "<timg:Focus><tt:Continuous><tt:Speed>1</tt:Speed></tt:Continuous>"
                             "</timg:Focus>"
                           : "");
        EXPECT_EQ(faultCodes(call(op, inner)),
                  "env:Receiver ter:ActionNotSupported ter:NoImagingForSource")
            << op;
    }
    EXPECT_TRUE(ispSets().empty());
    // GetMoveOptions still answers, with an empty MoveOptions element, while GetStatus leaves the
    // focus status out.
    Answer moves(get("GetMoveOptions"));
    EXPECT_TRUE(moves.has("//timg:MoveOptions"));
    EXPECT_FALSE(moves.has("//timg:MoveOptions/*"));
    Answer status(get("GetStatus"));
    EXPECT_FALSE(status.has("//tt:FocusStatus20"));
}

TEST_F(ImagingFocus, MoveOptionsSpanTheMotorRange) {
    startSource("bullet");
    Answer moves(get("GetMoveOptions"));
    // The options span absolute positions up to 4095, relative distances down to -4095 and
    // continuous speeds up to 1.
    EXPECT_EQ(moves.one("//tt:Absolute/tt:Position/tt:Max"), "4095");
    EXPECT_EQ(moves.one("//tt:Relative/tt:Distance/tt:Min"), "-4095");
    EXPECT_EQ(moves.one("//tt:Continuous/tt:Speed/tt:Max"), "1");
}
