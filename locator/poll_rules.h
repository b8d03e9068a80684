#pragma once

#include <cstdint>
#include <optional>

#include "forms/geometry.h"

namespace locator {

inline constexpr std::uint32_t kPollPeriodMs = 100;
inline constexpr std::int32_t kSleepMarginMs = 3;
inline constexpr std::int32_t kFlashCycleMs = 1500;
inline constexpr float kDistanceResetBound = 3.4e37f;
// At rest, how often a pointer that is not shown is looked at where the system does not report
// its showing and hiding.
inline constexpr std::uint32_t kPointerStateCheckMs = 1000;

// |a - b| with the difference taken modulo 2^32 and read as signed; stays -2^31 when it cannot be negated.
std::int32_t TickDistance(std::uint32_t a, std::uint32_t b);

// Where the marker goes beside the pointer: 10 pixels right of and below it, flipped to the other
// side when the window would run past the right or bottom edge of the monitor that holds the pointer.
forms::Point PlaceMarker(forms::Size window, forms::Point pointer, forms::Rect monitor);

// The fill colour of a flash by its phase: red to 500 ms, green to 1000 ms, blue to 1499 ms of each
// 1500 ms cycle; nothing for a negative distance.
std::optional<forms::Color> FlashColor(std::int32_t sinceFlashStart);

// The straight-line distance between two points, rounded to single precision. The sum of squares is
// taken in 64 bits so that steps longer than 46340 pixels do not wrap.
float Distance(forms::Point p, forms::Point q);

// The distance total as the label shows it: the nearest whole number, ties to the even one.
std::int64_t RoundHalfEven(float value);

// How long the loop may sleep after a poll that began at lastPollTick, now being the current tick:
// until the next poll is due, or nothing when it is due already or the clock wrapped during the poll.
std::optional<std::uint32_t> TimeToNextPoll(std::uint32_t lastPollTick, std::uint32_t now);

// What a poll found, for deciding when the next one is needed.
struct PollOutcome {
    bool moved = false;              // the pointer moved since the previous poll
    bool keyHeld = false;            // a key the poll reads is held down: the next poll may act on it
    bool measuringSwitched = false;  // the next poll shows the distance label or leaves it hidden
    bool pointerShown = true;
    bool measuring = false;
    bool flashing = false;
    std::int32_t sinceFlashStart = 0;
    bool idleFlashWaiting = false;  // the idle flash is on and none runs
    std::int32_t sinceLastMove = 0;
    std::uint32_t idleTime = 0;
    bool inputWaiting = false;  // input arrived after the poll read it: the next poll takes it
    bool screenUnseen = false;  // nothing the marker shows can be seen (see Platform::ScreenUnseen)
};

// What wakes a loop that waits at rest.
struct WakeSources {
    bool pointerMotion = false;    // seen to work: motion was reported when the pointer moved
    bool keyPresses = false;       // presses of the program's keys
    bool pointerShowHide = false;  // the pointer being shown or hidden
};

enum class NextPollKind {
    Rhythm,   // 100 ms after the previous poll began
    After,    // after this many ms, or earlier on input
    OnInput,  // when input arrives, however long that takes
};

struct NextPoll {
    NextPollKind kind = NextPollKind::Rhythm;
    std::uint32_t ms = 0;
    friend bool operator==(const NextPoll&, const NextPoll&) = default;
};

// Whether nothing can change until input arrives or a deadline passes: the pointer is still, no key
// the poll reads is held and the previous poll changed nothing that the next would show.
bool AtRest(const PollOutcome& outcome);

// When the next poll is needed. While anything happens, while input waits for the next poll, or where
// the system cannot wake the loop on the input that matters, the 100 ms rhythm; at rest the first of
// the flash's next colour change, the idle flash's deadline and the slow look at a pointer whose
// showing is not reported, else input. While the screen cannot be seen, only input or the screen
// being seen again: a flash nobody sees need not change colour, and goes on by the clock after.
NextPoll DecideNextPoll(const PollOutcome& outcome, const WakeSources& wakeups);

// Milliseconds from this point of a flash to its next colour change (at 501, 1001 and 1500 ms of
// each cycle); nothing for a negative distance.
std::optional<std::uint32_t> UntilNextColourChange(std::int32_t sinceFlashStart);

}  // namespace locator
