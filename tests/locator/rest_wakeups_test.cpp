#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake/fake_program.h"

namespace {

using forms::clBlack, forms::clBlue, forms::clGreen, forms::clRed;
using platform::Key, platform::PointerState;

// One poll as the user would see its result.
struct SeenPoll {
    std::uint32_t tick;
    forms::Color colour;
    friend bool operator==(const SeenPoll&, const SeenPoll&) = default;
};

void PrintTo(const SeenPoll& poll, std::ostream* out) {
    *out << "{" << poll.tick << ", " << std::hex << poll.colour << std::dec << "}";
}

// What the user does at a tick while the program waits.
struct Action {
    std::uint32_t tick;
    std::function<void(fake::FakeSystem&)> act;
};

struct WakeCase {
    const char* name;
    std::string settings;
    bool showHideReported;
    forms::Point restAt;
    std::function<void(fake::FakeSystem&)> beforeRest;
    std::vector<Action> actions;
    std::uint32_t until;
    std::vector<SeenPoll> polls;  // after the poll at tick 1400 that may wait for input
    std::function<void()> alsoSeen;
};

void PrintTo(const WakeCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr std::uint32_t kRestStart = 1400;

class RestWakeupsTest : public fake::ProgramTest, public ::testing::WithParamInterface<WakeCase> {
  protected:
    // The program starts at tick 1000 and polls at 1100; the pointer moves at 1150 (motion is watched
    // and reported, so from then on it is trusted to wake the loop), the poll at 1200 sees the move,
    // the poll at 1300 finds the pointer at rest and starts watching motion, and the poll at 1400, the
    // first to read the pointer while motion is watched, may wait for input. The polls before that one
    // are not noted.
    void StartAndRest(const WakeCase& c) {
        system.now = 1000;
        system.reportsMotion = true;
        system.reportsShowHide = c.showHideReported;
        if (!c.settings.empty()) WriteSettings(c.settings);
        Start();
        system.pointerReadTicks.clear();
        system.At(1150, [this, &c] {
            system.MovePointer(c.restAt);
            if (c.beforeRest) c.beforeRest(system);
        });
    }
    // Runs the loop until the tick, or until it waits for input that nothing will bring; each poll is
    // noted with the colour the marker shows after it.
    std::vector<SeenPoll> RunUntilQuiet(std::uint32_t tick) {
        std::vector<SeenPoll> seen;
        bool restReached = false;
        for (int guard = 0; static_cast<std::int32_t>(system.now - tick) < 0; ++guard) {
            EXPECT_LT(guard, 100000) << "the loop stopped advancing the clock";
            if (guard >= 100000) break;
            const std::size_t reads = system.pointerReadTicks.size();
            const int endless = kit.endlessWaits;
            Cycle();
            if (system.pointerReadTicks.size() > reads) {
                restReached = restReached || system.pointerReadTicks.back() >= kRestStart;
                if (restReached) seen.push_back({system.pointerReadTicks.back(), markerForm->BackColor()});
            }
            if (kit.endlessWaits > endless && system.scheduled.empty()) break;
        }
        return seen;
    }
};

const char* const kIdleTenMinutes = "[TimeTenmetu]\r\nTime=600\r\n";
const char* const kIdleTenSeconds = "[TimeTenmetu]\r\nTime=10\r\n";
const forms::Point kRestPoint{500, 500};

const WakeCase kCases[] = {
    {"rest, then motion after a minute",
     kIdleTenMinutes,
     true,
     kRestPoint,
     nullptr,
     {{61'300,
       [](auto& s) {
           s.MovePointer({501, 500});
       }}},
     62'000,
     {{61'300, clBlack}, {61'400, clBlack}, {61'500, clBlack}},
     [] { EXPECT_FALSE(markerForm->Flashing()); }},
    {"a wake without input soon after (the program's own painting) brings no poll",
     kIdleTenMinutes,
     true,
     kRestPoint,
     nullptr,
     {{1'350, [](auto& s) { s.wakePending = true; }}},
     5'000,
     {},
     nullptr},
    {"rest until the idle flash is due",
     kIdleTenSeconds,
     true,
     kRestPoint,
     nullptr,
     {},
     12'000,
     {{11'200, clRed}, {11'701, clGreen}},
     nullptr},
    {"a tap after five minutes at rest",
     kIdleTenMinutes,
     true,
     kRestPoint,
     nullptr,
     {{301'300, [](auto& s) { s.Tap(Key::F2); }}},
     301'700,
     {{301'300, clRed}},
     nullptr},
    {"a hidden pointer shown again without moving",
     kIdleTenSeconds,
     true,
     kRestPoint,
     [](auto& s) { s.SetPointerState(PointerState::Hidden); },
     {{100'000, [](auto& s) { s.SetPointerState(PointerState::Shown); }}},
     100'300,
     {{100'000, clRed}},
     nullptr},
    {"the same where showing is not reported: looked at once a second",
     "[TimeTenmetu]\r\nTime=2\r\n",
     false,
     kRestPoint,
     [](auto& s) { s.SetPointerState(PointerState::Hidden); },
     {{3'500, [](auto& s) { s.SetPointerState(PointerState::Shown); }}},
     4'500,
     {{2'400, clBlack}, {3'400, clBlack}, {4'400, clRed}},
     nullptr},
    {"a flash changes colour at 500, 1000 and 1500 ms",
     kIdleTenMinutes,
     true,
     kRestPoint,
     nullptr,
     {{5'000, [](auto& s) { s.Tap(Key::F2); }}},
     6'600,
     {{5'000, clRed}, {5'501, clGreen}, {6'001, clBlue}, {6'500, clRed}},
     nullptr},
    {"measuring switched on at rest shows the label at the next poll",
     kIdleTenMinutes,
     true,
     kRestPoint,
     nullptr,
     {{5'000, [](auto& s) { s.Tap(Key::F3); }}},
     6'000,
     {{5'000, clBlack}, {5'100, clBlack}},
     [] {
         EXPECT_TRUE(markerForm->LblDistance.Visible());
         EXPECT_EQ(markerForm->LblDistance.Caption(), "0");
     }},
    {"a monitor change places the distance circle again",
     "[TimeTenmetu]\r\nTime=600\r\n[UseMoveLength]\r\nEnable=1\r\n",
     true,
     {1900, 1000},
     nullptr,
     {{5'000,
       [](auto& s) {
           s.ChangeMonitors({{0, 0, 2560, 1440}});
       }}},
     6'000,
     {{5'000, clBlack}},
     [] { EXPECT_EQ(markerForm->Bounds().left, 1910); }},
    {"a move right after a poll's read, before motion is watched, is seen by the next poll",
     kIdleTenSeconds,
     true,
     kRestPoint,
     nullptr,
     {{5'000,
       [](auto& s) {
           s.MovePointer({501, 500});
           s.afterPointerRead = [&s] {
               if (s.now == 5'100) s.MovePointer({502, 500});
           };
       }}},
     15'800,
     {{5'000, clBlack},
      {5'100, clBlack},
      {5'200, clBlack},
      {5'300, clBlack},
      {5'400, clBlack},
      {15'200, clRed},
      {15'701, clGreen}},
     nullptr},
    {"a tap taken in while the poll reads a key brings the next poll",
     kIdleTenMinutes,
     true,
     kRestPoint,
     nullptr,
     {{5'000,
       [](auto& s) {
           s.Tap(Key::F5);
           s.tapTakenInByNextKeyRead = Key::F2;
       }}},
     5'200,
     {{5'000, clBlack}, {5'100, clRed}},
     nullptr},
    {"a flash pauses while the screen is unseen and goes on by the clock after",
     kIdleTenMinutes,
     true,
     kRestPoint,
     nullptr,
     {{5'000, [](auto& s) { s.Tap(Key::F2); }},
      {6'200, [](auto& s) { s.SetScreenUnseen(true); }},
      {60'000, [](auto& s) { s.SetScreenUnseen(false); }}},
     60'200,
     {{5'000, clRed},
      {5'501, clGreen},
      {6'001, clBlue},
      {6'200, clBlue},
      {60'000, clGreen},
      {60'100, clBlue}},
     nullptr},
    {"the idle flash falls due while the screen is unseen: it starts when the screen is seen again",
     kIdleTenSeconds,
     true,
     kRestPoint,
     nullptr,
     {{5'000, [](auto& s) { s.SetScreenUnseen(true); }}, {30'000, [](auto& s) { s.SetScreenUnseen(false); }}},
     30'600,
     {{5'000, clBlack}, {30'000, clRed}, {30'501, clGreen}},
     nullptr},
    {"locked, the pointer cannot be read: no poll until the screen is seen again",
     kIdleTenMinutes,
     true,
     kRestPoint,
     nullptr,
     {{5'000, [](auto& s) { s.Tap(Key::F2); }},
      {6'200,
       [](auto& s) {
           s.cursorReadFails = true;
           s.SetScreenUnseen(true);
       }},
      {60'000,
       [](auto& s) {
           s.cursorReadFails = false;
           s.SetScreenUnseen(false);
       }}},
     60'200,
     {{5'000, clRed},
      {5'501, clGreen},
      {6'001, clBlue},
      {6'200, clBlue},
      {60'000, clGreen},
      {60'100, clBlue}},
     nullptr},
};

TEST_P(RestWakeupsTest, NextPollComesWhenSomethingHappensAndShowsWhatTheRulesSay) {
    const WakeCase& c = GetParam();
    for (const Action& action : c.actions) {
        system.At(action.tick, [this, act = action.act] { act(system); });
    }
    StartAndRest(c);
    std::vector<SeenPoll> polls = RunUntilQuiet(c.until);
    ASSERT_FALSE(polls.empty());
    EXPECT_EQ(polls.front().tick, kRestStart);
    polls.erase(polls.begin());
    EXPECT_EQ(polls, c.polls);
    if (c.alsoSeen) c.alsoSeen();
}

INSTANTIATE_TEST_SUITE_P(Table, RestWakeupsTest, ::testing::ValuesIn(kCases));

// Where motion never reaches the program (Wine without a virtual desktop, for one), sleeping at rest
// would miss the pointer's moves: the polls keep their rhythm until a move comes with its report, and
// go back to it when a poll finds a move that was not reported.
TEST_F(RestWakeupsTest, MotionWakesOnlyOnceSeenReportedForARealMove) {
    system.now = 1000;
    WriteSettings(kIdleTenMinutes);
    Start();
    system.At(1150, [this] { system.MovePointer({600, 600}); });  // not reported
    system.At(1450, [this] { system.reportsMotion = true; });
    system.At(1550, [this] { system.MovePointer({601, 600}); });  // reported
    system.At(5000, [this] {
        system.reportsMotion = false;
        system.MovePointer({602, 600});
        system.Tap(Key::F5);  // wakes the loop: the poll finds a move nobody reported
    });
    system.pointerReadTicks.clear();
    RunUntilQuiet(5500);
    const std::vector<std::uint32_t> expected = {1100, 1200, 1300, 1400, 1500, 1600, 1700,
                                                 1800, 5000, 5100, 5200, 5300, 5400};
    EXPECT_EQ(system.pointerReadTicks, expected);
    EXPECT_TRUE(system.watchingMotion);  // at rest, and still watched for a report to trust again
}

// A toolkit holds a wait only up to some length (a Qt timer's interval is an int, and the fake loses a
// longer one as such a timer would). A longer wait is made of several, and the poll still comes when due.
class LongWaitTest : public RestWakeupsTest {
  protected:
    // Runs the loop until a poll comes at the tick, or the loop waits for input that nothing brings.
    void RunUntilPollAt(std::uint32_t due, std::uint32_t longestWait, const std::string& settings) {
        kit.longestWait = longestWait;
        system.now = 1000;
        system.reportsMotion = true;
        if (!settings.empty()) WriteSettings(settings);
        Start();
        system.At(1150, [this] { system.MovePointer(kRestPoint); });
        for (int cycle = 0; cycle < 1000 && system.pointerReadTicks.back() != due; ++cycle) {
            const int endless = kit.endlessWaits;
            Cycle();
            if (kit.endlessWaits > endless) break;
        }
        EXPECT_EQ(system.pointerReadTicks.back(), due);
        for (const auto& wait : kit.waits) EXPECT_LE(wait.value_or(0), longestWait);
    }
};

TEST_F(LongWaitTest, TheIdleFlashComesOnTimeWhenItsWaitIsLongerThanTheToolkitHolds) {
    RunUntilPollAt(31'200, 20'000, "");  // the default idle time of 30 s from the move seen at 1200
    EXPECT_EQ(markerForm->BackColor(), clRed);
}

TEST_F(LongWaitTest, AnIdleTimeOverTwentyFiveDaysStillBringsThePollAtItsDeadline) {
    RunUntilPollAt(1'200u + 2'200'000'000u, 0x7FFF'FFFFu, "[TimeTenmetu]\r\nTime=2200000\r\n");
}

}  // namespace
