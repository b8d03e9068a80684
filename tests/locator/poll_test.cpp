#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fake/fake_program.h"

namespace {

constexpr platform::Key kF2 = platform::Key::F2;

class PollTest : public fake::ProgramTest {
  protected:
    void StartAt(std::uint32_t tick, const std::string& settings = "") {
        system.now = tick;
        if (!settings.empty()) WriteSettings(settings);
        Start();
    }
    // The poll at the tick sees the pointer moved there, the next one finds it resting; whether a flash
    // runs then.
    bool FlashingAfterMoveTo(forms::Point to, std::uint32_t tick) {
        system.cursor = to;
        PollAt(tick);
        PollAt(tick + 100);
        return markerForm->Flashing();
    }
    // The colour after each of the polls 100 ms apart.
    std::vector<forms::Color> ColoursOfPolls(std::uint32_t first, int count) {
        std::vector<forms::Color> colours;
        for (int i = 0; i < count; ++i) {
            PollAt(first + 100u * static_cast<std::uint32_t>(i));
            colours.push_back(markerForm->BackColor());
        }
        return colours;
    }
};

TEST_F(PollTest, GateLetsOnePollThroughPer100Milliseconds) {
    StartAt(5000);
    const int reads = system.keyReads;
    PollAt(5099);
    EXPECT_EQ(system.keyReads, reads);
    PollAt(5100);
    EXPECT_GT(system.keyReads, reads);
    const int afterPoll = system.keyReads;
    PollAt(5150);
    EXPECT_EQ(system.keyReads, afterPoll);
}

TEST_F(PollTest, PollsGoOnAcrossTheClockWrapAndThroughTickZero) {
    StartAt(0xFFFFFFCEu);  // 2^32 - 50
    int reads = system.keyReads;
    PollAt(50);  // 100 ms later, after the wrap
    EXPECT_GT(system.keyReads, reads);

    StartAt(0xFFFFFF9Cu);
    PollAt(0);  // a poll that begins exactly at tick 0
    reads = system.keyReads;
    PollAt(100);
    EXPECT_GT(system.keyReads, reads);
}

TEST_F(PollTest, IdleFlashStartsAtTheFirstPollAfterTheIdleTime) {
    StartAt(9900);
    system.cursor = {300, 300};
    PollAt(10000);  // sees the move: the idle time counts from here
    PollAt(39950);
    EXPECT_FALSE(markerForm->Flashing());
    EXPECT_EQ(markerForm->BackColor(), forms::clBlack);
    PollAt(40050);
    EXPECT_TRUE(markerForm->Flashing());
    EXPECT_EQ(markerForm->BackColor(), forms::clRed);
    EXPECT_EQ(markerForm->Bounds(), (forms::Rect{310, 310, 50, 50}));
    EXPECT_EQ(kit.Heard(markerForm, "Topmost"), 1);
}

TEST_F(PollTest, HiddenPointerHoldsBackTheIdleFlashUntilShownAgain) {
    StartAt(1000, "[TimeTenmetu]\r\nTime=1\r\n");
    system.cursorState = platform::PointerState::Hidden;
    PollAt(5000);
    EXPECT_FALSE(markerForm->Flashing());
    system.cursorState = platform::PointerState::Shown;
    PollAt(5100);
    EXPECT_TRUE(markerForm->Flashing());
}

TEST_F(PollTest, SuppressedPointerNeitherFlashesNorHidesTheLabel) {
    StartAt(1000, "[TimeTenmetu]\r\nTime=0\r\n[UseMoveLength]\r\nEnable=1\r\n");
    system.cursorState = platform::PointerState::Neither;
    PollAt(1100);
    EXPECT_FALSE(markerForm->Flashing());
    EXPECT_TRUE(markerForm->LblDistance.Visible());
    system.cursorReadFails = true;  // a failed read counts as hidden
    PollAt(1200);
    EXPECT_FALSE(markerForm->LblDistance.Visible());
}

TEST_F(PollTest, ShowKeyStartsAFlashOnlyWhileThePointerRests) {
    StartAt(1000);
    system.keysDown = {kF2};
    system.cursor = {400, 400};
    PollAt(1100);
    EXPECT_FALSE(markerForm->Flashing());
    system.cursorState = platform::PointerState::Hidden;  // the key works with the pointer hidden
    PollAt(1200);
    EXPECT_TRUE(markerForm->Flashing());
    EXPECT_EQ(markerForm->Bounds().left, 410);
}

TEST_F(PollTest, FlashCyclesRedGreenBlueAndEndsWhenThePointerMoves) {
    StartAt(1000, "[TimeTenmetu]\r\nTime=0\r\n");
    const std::vector<forms::Color> colours = ColoursOfPolls(1100, 16);
    using forms::clBlue, forms::clGreen, forms::clRed;
    const std::vector<forms::Color> expected = {clRed,   clRed,   clRed,   clRed,   clRed,   clRed,
                                                clGreen, clGreen, clGreen, clGreen, clGreen, clBlue,
                                                clBlue,  clBlue,  clBlue,  clRed};
    EXPECT_EQ(colours, expected);

    system.cursor.x += 1;
    PollAt(2700);
    EXPECT_FALSE(markerForm->Flashing());
    EXPECT_EQ(markerForm->BackColor(), forms::clBlack);
}

TEST_F(PollTest, ModesThatAreOffOrHaveNoKeyNeverFlash) {
    StartAt(1000, "[TimeTenmetu]\r\nEnable=0\r\nTime=0\r\n[KeyTenmetu]\r\nKey=12\r\n");
    system.keysDown = {kF2};
    for (std::uint32_t tick = 1100; tick < 5000; tick += 100) PollAt(tick);
    EXPECT_FALSE(markerForm->Flashing());
}

TEST_F(PollTest, NegativeStoredTimeNeverReachesTheIdleFlash) {
    StartAt(1000, "[TimeTenmetu]\r\nTime=-5\r\n");
    PollAt(1000 + 0x7FFF0000u);
    EXPECT_FALSE(markerForm->Flashing());
}

TEST_F(PollTest, SwitchingFlashModesOffLeavesARunningFlashAlone) {
    StartAt(1000, "[TimeTenmetu]\r\nTime=0\r\n");
    PollAt(1100);
    ASSERT_TRUE(markerForm->Flashing());
    Do([] { mainForm->MenuIdleFlashClick(); });
    PollAt(1700);
    EXPECT_TRUE(markerForm->Flashing());
    EXPECT_EQ(markerForm->BackColor(), forms::clGreen);
}

TEST_F(PollTest, LoopSleepsUntilTheNextPollAndNeverSpinsOrWaitsForever) {
    StartAt(1000);
    kit.waits.clear();
    RunFor(10000);
    ASSERT_FALSE(kit.waits.empty());
    int polls = 0;
    for (const auto& wait : kit.waits) {
        ASSERT_TRUE(wait.has_value());
        EXPECT_LE(*wait, 100u);
        EXPECT_GT(*wait, 0u);
        ++polls;
    }
    EXPECT_LE(polls, 101);  // one wait per poll: no spinning between polls
}

TEST_F(PollTest, AnErrorInsidePollDoesNotStopTheCycle) {
    StartAt(1000);
    system.cursorReadFails = true;
    kit.waits.clear();
    RunFor(300);
    for (const auto& wait : kit.waits) EXPECT_TRUE(wait.has_value());
    system.cursorReadFails = false;
    system.keysDown = {kF2};
    RunFor(300);
    EXPECT_TRUE(markerForm->Flashing());
}

TEST_F(PollTest, ShowKeyTappedBetweenPollsStartsOneFlash) {
    StartAt(1000);
    system.Tap(kF2);
    PollAt(1100);
    EXPECT_TRUE(markerForm->Flashing());
    EXPECT_EQ(markerForm->BackColor(), forms::clRed);
    EXPECT_EQ(markerForm->Bounds(), (forms::Rect{110, 110, 50, 50}));
    EXPECT_FALSE(FlashingAfterMoveTo({101, 100}, 1200));  // the tap was counted once
}

TEST_F(PollTest, ShowKeyTappedDuringAFlashOrAMoveChangesNothing) {
    StartAt(1000);
    system.Tap(kF2);
    PollAt(1100);
    ASSERT_TRUE(markerForm->Flashing());
    system.Tap(kF2);
    PollAt(1700);
    EXPECT_EQ(markerForm->BackColor(), forms::clGreen);  // the flash runs on from its first start
    EXPECT_EQ(kit.Heard(markerForm, "Topmost"), 1);

    system.Tap(kF2);
    EXPECT_FALSE(FlashingAfterMoveTo({500, 500}, 1800));  // a tap while the pointer moves
}

TEST_F(PollTest, HeldShowKeyStartsAFlashAsBeforeAndItsPressCountsNoMore) {
    StartAt(1000);
    system.cursor = {400, 400};
    system.Press(kF2);
    PollAt(1100);  // moved: the press is used up
    EXPECT_FALSE(markerForm->Flashing());
    PollAt(1200);
    EXPECT_TRUE(markerForm->Flashing());
    system.Release(kF2);
    EXPECT_FALSE(FlashingAfterMoveTo({450, 450}, 1300));
}

TEST_F(PollTest, TapsTakenByAModalMenuOrBoxAreDroppedButATapAfterALongRestCounts) {
    StartAt(1000, "[UseMoveLength]\r\nEnable=1\r\n");
    PollAt(1100);
    kit.choosePopupItem = [this] {
        system.Tap(platform::Key::Escape);  // the Esc that closes the menu
        system.Tap(kF2);
        return -1;
    };
    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::RightUp); });
    markerForm->DistanceTotal = 7.0f;
    PollAt(1200);
    EXPECT_FALSE(markerForm->Flashing());
    EXPECT_EQ(markerForm->DistanceTotal, 7.0f);

    system.Tap(kF2);
    kit.answers = {false};
    Do([this] { App().ShowMessage("box"); });  // a box shown in between drops it too
    PollAt(1300);
    EXPECT_FALSE(markerForm->Flashing());

    system.Tap(kF2);
    PollAt(1300 + 10 * 60 * 1000);  // ten minutes after the previous poll
    EXPECT_TRUE(markerForm->Flashing());
}

TEST_F(PollTest, PollReadsAtMostThreeKeys) {
    StartAt(1000, "[UseMoveLength]\r\nEnable=1\r\n");
    const int before = system.keyReads;
    PollAt(1100);
    EXPECT_LE(system.keyReads - before, 3);
}

TEST_F(PollTest, RestingPollAsksForThePointerOnce) {
    StartAt(1000, "[TimeTenmetu]\r\nTime=0\r\n[UseMoveLength]\r\nEnable=1\r\n");
    PollAt(1100);
    ASSERT_TRUE(markerForm->Flashing());
    const int reads = system.pointerReads;
    PollAt(1200);  // flashing, the distance shown and placed
    EXPECT_EQ(system.pointerReads - reads, 1);
}

// The system offers the pointer in one kind of reading only: the marker's place at creation and at a
// flash, the tray menu's corner and the start of a measurement all come from it, and where it fails,
// each of them keeps what it had.
TEST_F(PollTest, EveryPlaceTakenFromThePointerComesFromTheOnePointerRead) {
    system.cursor = {400, 300};
    StartAt(1000);
    EXPECT_EQ(markerForm->Bounds(), (forms::Rect{410, 310, 50, 50}));

    system.cursor = {600, 500};
    PollAt(1100);
    system.Press(kF2);
    int reads = system.pointerReads;
    PollAt(1200);
    ASSERT_TRUE(markerForm->Flashing());
    EXPECT_EQ(markerForm->Bounds(), (forms::Rect{610, 510, 50, 50}));
    EXPECT_EQ(system.pointerReads - reads, 2);  // the poll's own, then the flash's placing

    system.cursor = {700, 650};
    reads = system.pointerReads;
    ChooseMenuItem(mainForm->MenuMeasureDistance);
    EXPECT_EQ(kit.lastPopupAt, (forms::Point{700, 650}));
    EXPECT_EQ(markerForm->LastPos, (forms::Point{700, 650}));
    EXPECT_EQ(system.pointerReads - reads, 2);

    system.cursorReadFails = true;
    kit.lastPopupAt.reset();
    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::RightUp); });
    EXPECT_FALSE(kit.lastPopupAt);
    EXPECT_EQ(markerForm->Bounds(), (forms::Rect{610, 510, 50, 50}));
}

TEST_F(PollTest, SleepAndSpinPacingSleepsToThreeMillisecondsBeforeThePoll) {
    system.now = 1000;
    Start({PacingMode::SleepAndSpin});
    system.sleeps.clear();
    PollAt(1100);
    ASSERT_EQ(system.sleeps.size(), 1u);
    EXPECT_EQ(system.sleeps[0], 97u);
    PollAt(1199);  // early calls do not sleep
    EXPECT_EQ(system.sleeps.size(), 1u);
}

// Creation can stop before the poll is set up (here the window system fails while MarkerForm's creation
// dispatches pending messages); the loop must then still sleep between its turns.
TEST_F(PollTest, LoopNeverSpinsWhenCreationStoppedBeforeThePollWasSetUp) {
    kit.Post([] { throw std::runtime_error("window system failure"); });
    StartAt(1000);
    for (int turn = 0; turn < 3; ++turn) {
        const std::size_t waitsBefore = kit.waits.size();
        Cycle();
        ASSERT_EQ(kit.waits.size(), waitsBefore + 1) << "a turn of the loop without a wait";
        ASSERT_TRUE(kit.waits.back().has_value());
        EXPECT_GT(*kit.waits.back(), 0u);
    }
}

}  // namespace
