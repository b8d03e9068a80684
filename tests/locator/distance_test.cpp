#include <gtest/gtest.h>

#include <cmath>

#include "fake/fake_program.h"

namespace {

constexpr platform::Key kF2 = platform::Key::F2;
constexpr platform::Key kF3 = platform::Key::F3;
constexpr platform::Key kF4 = platform::Key::F4;
constexpr platform::Key kEscape = platform::Key::Escape;

class DistanceTest : public fake::ProgramTest {
  protected:
    std::uint32_t pollTick = 1000;
    void NextPoll() { PollAt(pollTick += 100); }
    void MovePointerTo(forms::Point to) {
        system.cursor = to;
        NextPoll();
    }
    void StartMeasuring() {
        system.now = pollTick;
        WriteSettings("[UseMoveLength]\r\nEnable=1\r\n");
        Start();
    }
};

TEST_F(DistanceTest, StepsAddUpAndTheRestingPointerShowsTheTotalInACircle) {
    system.cursor = {0, 0};
    StartMeasuring();
    MovePointerTo({3, 4});
    EXPECT_EQ(markerForm->DistanceTotal, 5.0f);
    EXPECT_FALSE(markerForm->LblDistance.Visible());
    for (int step = 1; step <= 10; ++step) MovePointerTo({3 + step, 4 + step});
    NextPoll();  // resting
    EXPECT_EQ(markerForm->LblDistance.Caption(), "19");
    EXPECT_TRUE(markerForm->LblDistance.Visible());
    const int side = markerForm->LblDistance.Width() + 50;
    EXPECT_EQ(markerForm->Bounds(), (forms::Rect{23, 24, side, side}));
    EXPECT_GE(kit.Heard(markerForm, "Region"), 2);
    EXPECT_GE(kit.Heard(markerForm, "Topmost"), 1);
    EXPECT_EQ(markerForm->BackColor(), forms::clBlack);  // only the label can be seen
}

TEST_F(DistanceTest, CircleIsFlippedNearTheScreenEdges) {
    system.cursor = {1900, 1070};
    StartMeasuring();
    NextPoll();
    const int side = markerForm->LblDistance.Width() + 50;
    EXPECT_EQ(markerForm->Bounds(), (forms::Rect{1900 - side + 10, 1070 - side + 10, side, side}));
}

TEST_F(DistanceTest, RestartWithMeasuringOnShowsZeroAtItsDesignedPlace) {
    StartMeasuring();
    EXPECT_TRUE(markerForm->LblDistance.Visible());
    EXPECT_EQ(markerForm->LblDistance.Caption(), "0");
    EXPECT_EQ(markerForm->LblDistance.Bounds().left, 10);
    EXPECT_EQ(markerForm->LblDistance.Bounds().top, 30);
    EXPECT_EQ(markerForm->Width(), 50);
    EXPECT_TRUE(mainForm->MenuMeasureDistance.Checked());
}

TEST_F(DistanceTest, EscapeResetsTheTotalOnlyWhileMeasuring) {
    system.cursor = {0, 0};
    StartMeasuring();
    MovePointerTo({300, 400});
    system.keysDown = {kEscape};
    NextPoll();
    EXPECT_EQ(markerForm->DistanceTotal, 0.0f);
    EXPECT_EQ(markerForm->LblDistance.Caption(), "0");
    EXPECT_TRUE(markerForm->LblDistance.Visible());

    system.keysDown.clear();
    MovePointerTo({0, 0});
    ChooseMenuItem(mainForm->MenuMeasureDistance);  // off: the total is kept
    EXPECT_EQ(markerForm->DistanceTotal, 500.0f);
    system.keysDown = {kEscape};
    NextPoll();
    EXPECT_EQ(markerForm->DistanceTotal, 500.0f);
}

TEST_F(DistanceTest, MenuSwitchesMeasuringAndStoresIt) {
    system.now = pollTick;
    Start();
    system.cursor = {50, 60};
    ChooseMenuItem(mainForm->MenuMeasureDistance);
    EXPECT_TRUE(mainForm->MenuMeasureDistance.Checked());
    EXPECT_TRUE(markerForm->MeasuringOn);
    EXPECT_TRUE(markerForm->LblDistance.Visible());
    EXPECT_EQ(markerForm->LastPos, (forms::Point{50, 60}));
    EXPECT_EQ(ReadSettings(), "[UseMoveLength]\r\nEnable=1\r\n");
    NextPoll();
    EXPECT_EQ(markerForm->LblDistance.Caption(), "0");
    const int side = markerForm->Width();

    ChooseMenuItem(mainForm->MenuMeasureDistance);
    EXPECT_FALSE(markerForm->MeasuringOn);
    EXPECT_FALSE(markerForm->LblDistance.Visible());
    EXPECT_EQ(ReadSettings(), "[UseMoveLength]\r\nEnable=0\r\n");
    NextPoll();
    EXPECT_EQ(markerForm->Width(), side);  // the window keeps its last shape
}

TEST_F(DistanceTest, HeldKeysSwitchOncePerPressAndEqualKeysAlternate) {
    system.now = pollTick;
    Start();
    system.Press(kF3);
    for (int i = 0; i < 10; ++i) NextPoll();
    EXPECT_TRUE(markerForm->MeasuringOn);
    system.Release(kF3);
    system.Press(kF4);
    NextPoll();
    EXPECT_FALSE(markerForm->MeasuringOn);
    EXPECT_FALSE(mainForm->MenuMeasureDistance.Checked());
    program.reset();

    WriteSettings("[KeyTenmetu]\r\nKey=2\r\n[GetLength]\r\nOFFKey=1\r\n");  // fix-up: on and off both F2
    Start();
    system.Press(kF2);
    std::vector<bool> states;
    for (int i = 0; i < 4; ++i) {
        NextPoll();
        states.push_back(markerForm->MeasuringOn);
    }
    system.Release(kF2);
    NextPoll();
    states.push_back(markerForm->MeasuringOn);
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(DistanceTest, TapsBetweenPollsSwitchMeasuringAndResetTheTotalOnce) {
    system.cursor = {0, 0};
    system.now = pollTick;
    Start();
    system.Tap(kF3);
    NextPoll();
    EXPECT_TRUE(markerForm->MeasuringOn);
    EXPECT_EQ(ReadSettings(), "[UseMoveLength]\r\nEnable=1\r\n");
    NextPoll();
    EXPECT_TRUE(markerForm->MeasuringOn);  // once: the off key is not the on key

    MovePointerTo({30, 40});
    ASSERT_EQ(markerForm->DistanceTotal, 50.0f);
    system.Tap(kEscape);
    NextPoll();
    EXPECT_EQ(markerForm->DistanceTotal, 0.0f);
    EXPECT_EQ(markerForm->LblDistance.Caption(), "0");

    system.Tap(kF4);
    NextPoll();
    EXPECT_FALSE(markerForm->MeasuringOn);
    EXPECT_EQ(ReadSettings(), "[UseMoveLength]\r\nEnable=0\r\n");
    program.reset();

    WriteSettings("[KeyTenmetu]\r\nKey=2\r\n[GetLength]\r\nOFFKey=1\r\n");  // on and off both F2
    Start();
    system.Tap(kF2);
    NextPoll();
    EXPECT_TRUE(markerForm->MeasuringOn);
    NextPoll();
    EXPECT_TRUE(markerForm->MeasuringOn);  // one tap, one switch
}

TEST_F(DistanceTest, SwitchingOnAgainStartsFromZero) {
    system.cursor = {0, 0};
    StartMeasuring();
    MovePointerTo({0, 100});
    ChooseMenuItem(mainForm->MenuMeasureDistance);
    ChooseMenuItem(mainForm->MenuMeasureDistance);
    EXPECT_EQ(markerForm->DistanceTotal, 0.0f);
    NextPoll();
    EXPECT_EQ(markerForm->LblDistance.Caption(), "0");
}

TEST_F(DistanceTest, TotalAboveTheBoundGoesBackToZero) {
    system.cursor = {0, 0};
    StartMeasuring();
    markerForm->DistanceTotal = 3.4e37f;
    MovePointerTo({1, 0});
    EXPECT_EQ(markerForm->DistanceTotal, 3.4e37f);  // single precision absorbs the step
    markerForm->DistanceTotal = std::nextafter(3.4e37f, 0.0f);
    MovePointerTo({100000, 0});
    EXPECT_GT(markerForm->DistanceTotal, 0.0f);
    markerForm->DistanceTotal = std::nextafter(3.4e37f, 1e38f);
    MovePointerTo({0, 0});
    EXPECT_EQ(markerForm->DistanceTotal, 0.0f);
}

TEST_F(DistanceTest, RefusedWriteKeepsTheSwitchDoneInMemory) {
    system.cursor = {0, 0};
    StartMeasuring();
    MakeSettingsReadOnly();
    MovePointerTo({0, 10});
    system.keysDown = {kF4};
    NextPoll();
    EXPECT_FALSE(markerForm->MeasuringOn);
    EXPECT_FALSE(mainForm->MenuMeasureDistance.Checked());
    EXPECT_EQ(ReadSettings(), "[UseMoveLength]\r\nEnable=1\r\n");
}

}  // namespace
