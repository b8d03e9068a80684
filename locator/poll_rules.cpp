/*
 * Stateless rules for the marker's poll: tick arithmetic modulo 2^32, marker placement, flash
 * colours and their change times, pointer-travel distance and its rounding, and when the next poll
 * runs. DecideNextPoll builds on AtRest and UntilNextColourChange and takes the earliest of
 * several deadlines, while TimeToNextPoll gives the sleep left within the 100 ms rhythm. Each
 * result depends only on the arguments.
 */
#include "locator/poll_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace locator {

std::int32_t TickDistance(std::uint32_t a, std::uint32_t b) {
    // The unsigned subtraction wraps, so ticks either side of a clock wrap still differ by a
    // little: a = 5, b = 0xFFFFFFFB gives 10.
    const auto difference = static_cast<std::int32_t>(a - b);
    // -2^31 has no positive counterpart in 32 bits, and negating it would overflow.
    if (difference == std::numeric_limits<std::int32_t>::min()) return difference;
    return difference < 0 ? -difference : difference;
}

namespace {

// One coordinate of the marker; in 64 bits, as a compositor's helper may report any place, and held to
// the range of a coordinate.
int MarkerEdge(int pointer, int windowSize, int monitorStart, int monitorSize) {
    const std::int64_t end = std::int64_t{monitorStart} + monitorSize;
    // Monitor 0..1920 and window 200: a pointer at 1800 lies past 1720, so the edge flips to 1800
    // - 200 + 10 = 1610, while a pointer at 100 gives 110.
    const std::int64_t edge =
        pointer > end - windowSize ? std::int64_t{pointer} - windowSize + 10 : std::int64_t{pointer} + 10;
    return static_cast<int>(
        std::clamp<std::int64_t>(edge, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

forms::Point PlaceMarker(forms::Size window, forms::Point pointer, forms::Rect monitor) {
    return {MarkerEdge(pointer.x, window.width, monitor.left, monitor.width),
            MarkerEdge(pointer.y, window.height, monitor.top, monitor.height)};
}

std::optional<forms::Color> FlashColor(std::int32_t sinceFlashStart) {
    // The remainder keeps the dividend's sign, so a negative distance gives a negative phase,
    // refused next; 1700 gives phase 200, red.
    const std::int32_t phase = sinceFlashStart % kFlashCycleMs;
    if (phase < 0) return std::nullopt;
    if (phase <= 500) return forms::clRed;
    if (phase <= 1000) return forms::clGreen;
    return forms::clBlue;
}

float Distance(forms::Point p, forms::Point q) {
    const std::int64_t dx = static_cast<std::int64_t>(p.x) - q.x;
    const std::int64_t dy = static_cast<std::int64_t>(p.y) - q.y;
    const std::int64_t sumOfSquares = dx * dx + dy * dy;
    return static_cast<float>(std::sqrt(static_cast<long double>(sumOfSquares)));
}

std::int64_t RoundHalfEven(float value) {
    // Widening the float to double is exact, so floor and fraction add no rounding of their own.
    const double exact = value;
    // Beyond 2^63 no whole number fits; the total never gets there by pointer travel.
    if (exact >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    const double lower = std::floor(exact);
    const double fraction = exact - lower;
    auto result = static_cast<std::int64_t>(lower);
    // 2.5 stays 2 and 3.5 becomes 4; for -2.5 floor gives -3, whose remainder -1 is odd, so it
    // becomes -2.
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) ++result;
    return result;
}

std::optional<std::uint32_t> TimeToNextPoll(std::uint32_t lastPollTick, std::uint32_t now) {
    // A now earlier than lastPollTick means the counter wrapped during the poll: no sleep.
    if (now < lastPollTick) return std::nullopt;
    // lastPollTick 1000 and now 1030 leave 70 ms; now 1120 gives -20, which means the poll is due.
    const auto remaining = static_cast<std::int32_t>(lastPollTick + kPollPeriodMs - now);
    if (remaining <= 0) return std::nullopt;
    return static_cast<std::uint32_t>(remaining);
}

bool AtRest(const PollOutcome& outcome) {
    return !outcome.moved && !outcome.keyHeld && !outcome.measuringSwitched;
}

std::optional<std::uint32_t> UntilNextColourChange(std::int32_t sinceFlashStart) {
    const std::int32_t phase = sinceFlashStart % kFlashCycleMs;
    if (phase < 0) return std::nullopt;
    // The change falls one past each boundary: phase 200 waits 301 ms, phase 1200 waits 300 ms to
    // the cycle's restart.
    if (phase <= 500) return static_cast<std::uint32_t>(501 - phase);
    if (phase <= 1000) return static_cast<std::uint32_t>(1001 - phase);
    return static_cast<std::uint32_t>(kFlashCycleMs - phase);
}

NextPoll DecideNextPoll(const PollOutcome& outcome, const WakeSources& wakeups) {
    // A default NextPoll is the 100 ms rhythm: taken while anything moves, input waits, or motion
    // or key wakes are not available.
    if (!AtRest(outcome) || outcome.inputWaiting || !wakeups.pointerMotion || !wakeups.keyPresses) return {};
    // Checked before the deadlines, so an unseen screen drops flash and idle deadlines alike.
    if (outcome.screenUnseen) return {NextPollKind::OnInput, 0};
    std::optional<std::uint32_t> due;
    const auto sooner = [&due](std::uint32_t ms) { due = due ? std::min(*due, ms) : ms; };
    if (outcome.flashing) {
        const auto change = UntilNextColourChange(outcome.sinceFlashStart);
        // A negative flash distance gives no change time, so the rhythm takes over.
        if (!change) return {};
        sooner(*change);
    }
    if (outcome.idleFlashWaiting && outcome.pointerShown) {
        // A negative distance never reaches the idle time: nothing to wait for.
        if (outcome.sinceLastMove >= 0) {
            const auto idle = static_cast<std::uint32_t>(outcome.sinceLastMove);
            // An idle time already passed still asks for a poll 1 ms on; idleTime 3000 and 1200 ms
            // still give 1800.
            sooner(idle >= outcome.idleTime ? 1 : outcome.idleTime - idle);
        }
    }
    // Showing the pointer starts a waiting idle flash; hiding it hides the distance label.
    const bool stateMatters = outcome.measuring || (outcome.idleFlashWaiting && !outcome.pointerShown);
    if (!wakeups.pointerShowHide && stateMatters) sooner(kPointerStateCheckMs);
    if (due) return {NextPollKind::After, *due};
    // No deadline applies, so only input wakes the loop.
    return {NextPollKind::OnInput, 0};
}

}  // namespace locator
