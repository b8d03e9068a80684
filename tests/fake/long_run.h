#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fake {

// What a long run of the whole program on the fake backend saw.
struct LongRunReport {
    std::uint64_t polls = 0;
    std::uint32_t wraps = 0;             // times the tick counter passed 2^32
    std::uint32_t shortestPeriodMs = 0;  // clock advance of one turn of the loop
    std::uint32_t longestPeriodMs = 0;
    std::uint64_t idleFlashesExpected = 0;
    std::uint64_t keyFlashesExpected = 0;
    std::uint64_t flashesStarted = 0;
    std::uint64_t distanceChecks = 0;
    std::vector<std::string> faults;  // the first few, with the tick they happened at
};

// Runs the program for the span, its clock starting at the tick: the pointer moves in bursts of 3-pixel
// steps and rests; some rests are long enough for the idle flash, in some the show key is pressed
// first; measuring stays on and Esc resets the total now and then. Every turn of the loop must poll
// exactly once, 100 ms after the last; every flash must start at the poll it is due and nowhere else;
// the distance label must show the steps taken since the last reset.
LongRunReport RunLongScenario(std::uint64_t spanMs, std::uint32_t startTick);

}  // namespace fake
