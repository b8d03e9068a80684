#pragma once

#include <cstdint>
#include <optional>

#include "forms/geometry.h"

namespace locator {

inline constexpr std::uint32_t kPollPeriodMs = 100;
inline constexpr std::int32_t kSleepMarginMs = 3;
inline constexpr std::int32_t kFlashCycleMs = 1500;
inline constexpr float kMoveLengthResetBound = 3.4e37f;
// Key presses count at the next poll only if it follows the previous one within this time: after a
// longer pause (a modal menu or box held the loop) the presses went to that menu or box.
inline constexpr std::int32_t kPressesKeptAcrossMs = 300;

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

}  // namespace locator
