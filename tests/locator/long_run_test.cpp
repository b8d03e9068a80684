#include "fake/long_run.h"

#include <gtest/gtest.h>

namespace {

// A few hours across the wrap of the tick counter; bench/long_run runs the same for 50 days.
TEST(LongRunTest, PollsFlashesAndDistanceKeepStepAcrossTheClockWrap) {
    constexpr std::uint32_t kHourBeforeTheWrap = 0xFFFFFFFFu - 3'600'000u + 1u;
    const fake::LongRunReport report = fake::RunLongScenario(3ull * 3'600'000u, kHourBeforeTheWrap);
    EXPECT_TRUE(report.faults.empty()) << report.faults.front();
    EXPECT_EQ(report.wraps, 1u);
    EXPECT_EQ(report.shortestPeriodMs, 100u);
    EXPECT_EQ(report.longestPeriodMs, 100u);
    EXPECT_GE(report.polls, 108'000u);
    EXPECT_GT(report.idleFlashesExpected, 100u);
    EXPECT_GT(report.keyFlashesExpected, 100u);
    EXPECT_EQ(report.flashesStarted, report.idleFlashesExpected + report.keyFlashesExpected);
}

}  // namespace
