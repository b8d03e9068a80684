#include "locator/poll_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using namespace locator;

TEST(PollRules, TickDistanceReadsTheDifferenceAsSigned) {
    struct Case {
        std::uint32_t a, b;
        std::int32_t distance;
    };
    const Case cases[] = {
        {200, 100, 100},
        {100, 200, 100},
        {50, 0xFFFFFFCEu, 100},  // across the wrap
        {0xFFFFFFCEu, 50, 100},
        {0x80000000u, 0, std::numeric_limits<std::int32_t>::min()},  // cannot be negated: stays negative
        {0x7FFFFFFFu, 0, 0x7FFFFFFF},
        {7, 7, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TickDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
}

TEST(PollRules, MarkerGoesBesideThePointerAndFlipsAtItsMonitorsEdges) {
    const forms::Rect primary{0, 0, 1920, 1080};
    constexpr int kSmallest = std::numeric_limits<int>::min();
    constexpr int kLargest = std::numeric_limits<int>::max();
    struct Case {
        forms::Point pointer;
        forms::Rect monitor;
        forms::Point topLeft;
    };
    const Case cases[] = {
        {{100, 100}, primary, {110, 110}},
        {{1900, 1060}, primary, {1860, 1020}},
        {{1870, 1030}, primary, {1880, 1040}},  // not greater: partly off the monitor
        {{1871, 10}, primary, {1831, 20}},
        {{2500, 300}, {1920, 0, 1920, 1080}, {2510, 310}},  // right of the primary: room to the right
        {{3850, 300}, {1920, 0, 1920, 1080}, {3810, 310}},
        {{-500, 300}, {-1280, 0, 1280, 1024}, {-490, 310}},
        {{-10, 1000}, {-1280, 0, 1280, 1024}, {-50, 960}},  // edges at 0 and 1024, not the primary's
        {{300, -30}, {0, -1024, 1280, 1024}, {310, -70}},
        // places at the ends of the int range, as a helper may report them: held to the range
        {{kSmallest, 10}, {kSmallest, 0, 1, 100}, {kSmallest, 20}},
        {{kLargest - 3, kLargest - 100}, {kLargest - 5, kLargest - 200, 100, 300}, {kLargest, kLargest - 90}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceMarker({50, 50}, c.pointer, c.monitor), c.topLeft)
            << c.pointer.x << "," << c.pointer.y;
    }
}

TEST(PollRules, FlashColourFollowsThePhaseOfTheCycle) {
    struct Case {
        std::int32_t since;
        std::optional<forms::Color> colour;
    };
    const Case cases[] = {
        {0, forms::clRed},     {500, forms::clRed},
        {501, forms::clGreen}, {1000, forms::clGreen},
        {1001, forms::clBlue}, {1499, forms::clBlue},
        {1500, forms::clRed},  {2101, forms::clGreen},
        {-1, std::nullopt},    {std::numeric_limits<std::int32_t>::min(), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FlashColor(c.since), c.colour) << c.since;
}

TEST(PollRules, DistanceIsRoundedToSinglePrecisionAndLongStepsDoNotWrap) {
    EXPECT_EQ(Distance({3, 4}, {0, 0}), 5.0f);
    EXPECT_EQ(Distance({1, 1}, {0, 0}), 1.41421354f);
    EXPECT_EQ(Distance({50000, 0}, {0, 0}), 50000.0f);
    EXPECT_EQ(Distance({-30000, 40000}, {30000, -40000}), 100000.0f);
}

TEST(PollRules, TotalsAccumulateInSinglePrecision) {
    float total = 0.0f;
    for (int step = 0; step < 10; ++step) total += Distance({1, 1}, {0, 0});
    EXPECT_EQ(RoundHalfEven(total), 14);

    float large = 16777216.0f;
    large += Distance({1, 0}, {0, 0});
    EXPECT_EQ(large, 16777216.0f);
}

TEST(PollRules, TotalIsShownRoundedHalfToEven) {
    struct Case {
        float total;
        std::int64_t shown;
    };
    const Case cases[] = {{4194304.5f, 4194304},
                          {4194305.5f, 4194306},
                          {0.5f, 0},
                          {1.5f, 2},
                          {2.4f, 2},
                          {2.6f, 3},
                          {0.0f, 0},
                          {3.4e37f, std::numeric_limits<std::int64_t>::max()}};
    for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.total), c.shown) << c.total;
}

TEST(PollRules, TimeToNextPollCountsFromTheLastPollsStart) {
    struct Case {
        std::uint32_t last, now;
        std::optional<std::uint32_t> wait;
    };
    const Case cases[] = {
        {1000, 1002, 98u},          {1000, 1096, 4u},
        {1000, 1099, 1u},           {1000, 1100, std::nullopt},
        {1000, 1150, std::nullopt}, {0xFFFFFFF6u, 5, std::nullopt},  // the clock wrapped during the poll
    };
    for (const Case& c : cases) EXPECT_EQ(TimeToNextPoll(c.last, c.now), c.wait) << c.last << " " << c.now;
}

TEST(PollRules, NextPollKeepsTheRhythmWhileAnythingHappensAndWaitsAtRest) {
    const WakeSources all{true, true, true};
    const auto rest = [] {
        PollOutcome o;
        o.idleFlashWaiting = true;
        o.sinceLastMove = 1000;
        o.idleTime = 30000;
        return o;
    };
    struct Case {
        const char* name;
        PollOutcome outcome;
        WakeSources wakes;
        NextPoll next;
    };
    PollOutcome moved = rest(), held = rest(), switched = rest(), flashing = rest(), hidden = rest(),
                quiet = rest(), measuringHidden = rest(), lateFlash = rest(), early = rest(),
                inputAfterRead = rest(), unseenFlash = rest(), unseenHidden = rest();
    moved.moved = true;
    held.keyHeld = true;
    switched.measuringSwitched = true;
    flashing.flashing = true;
    flashing.idleFlashWaiting = false;
    flashing.sinceFlashStart = 1200;
    hidden.pointerShown = false;
    quiet.idleFlashWaiting = false;
    measuringHidden.idleFlashWaiting = false;
    measuringHidden.measuring = true;
    measuringHidden.pointerShown = false;
    lateFlash.flashing = true;
    lateFlash.idleFlashWaiting = false;
    lateFlash.sinceFlashStart = 29990;  // blue for 10 ms more
    early.sinceLastMove = -5;
    inputAfterRead.inputWaiting = true;
    unseenFlash = flashing;
    unseenFlash.screenUnseen = true;
    unseenHidden = measuringHidden;
    unseenHidden.screenUnseen = true;
    const Case cases[] = {
        {"moved", moved, all, {}},
        {"key held", held, all, {}},
        {"measuring switched", switched, all, {}},
        {"motion not seen reported", rest(), {false, true, true}, {}},
        {"keys not reported", rest(), {true, false, true}, {}},
        {"idle flash due", rest(), all, {NextPollKind::After, 29000}},
        {"flashing", flashing, all, {NextPollKind::After, 300}},
        {"late in a flash", lateFlash, all, {NextPollKind::After, 10}},
        {"hidden, showing reported", hidden, all, {NextPollKind::OnInput, 0}},
        {"hidden, showing not reported",
         hidden,
         {true, true, false},
         {NextPollKind::After, kPointerStateCheckMs}},
        {"measuring, showing not reported",
         measuringHidden,
         {true, true, false},
         {NextPollKind::After, 1000}},
        {"nothing due", quiet, all, {NextPollKind::OnInput, 0}},
        {"negative distance", early, all, {NextPollKind::OnInput, 0}},
        {"input came after the read", inputAfterRead, all, {}},
        {"flashing, screen unseen", unseenFlash, all, {NextPollKind::OnInput, 0}},
        {"idle flash due, screen unseen",
         [&] {
             auto o = rest();
             o.screenUnseen = true;
             return o;
         }(),
         all,
         {NextPollKind::OnInput, 0}},
        {"measuring, showing not reported, screen unseen",
         unseenHidden,
         {true, true, false},
         {NextPollKind::OnInput, 0}},
        {"screen unseen, motion not seen reported", unseenFlash, {false, true, true}, {}},
    };
    for (const Case& c : cases) {
        const NextPoll next = DecideNextPoll(c.outcome, c.wakes);
        EXPECT_EQ(next.kind, c.next.kind) << c.name;
        EXPECT_EQ(next.ms, c.next.ms) << c.name;
    }
}

TEST(PollRules, ColourChangesAtTheEdgesOfThePhases) {
    const std::pair<std::int32_t, std::uint32_t> cases[] = {{0, 501},    {500, 1},  {501, 500},  {1000, 1},
                                                            {1001, 499}, {1499, 1}, {1500, 501}, {3000, 501}};
    for (const auto& [since, until] : cases) EXPECT_EQ(UntilNextColourChange(since), until) << since;
    EXPECT_EQ(UntilNextColourChange(-1), std::nullopt);
}

}  // namespace
