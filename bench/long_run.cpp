// The whole program on the fake backend for days of polls with a hand-moved clock (default 50 days,
// starting an hour before the tick counter wraps, so that it wraps twice). Prints its figures as
// markdown and fails when the run saw a fault:
//   build/bench/bench/long_run [DAYS] > bench/results/long-run.md
#include "fake/long_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const double days = argc > 1 ? std::atof(argv[1]) : 50.0;
    constexpr std::uint32_t kHourBeforeTheWrap = 0xFFFFFFFFu - 3'600'000u + 1u;
    const auto started = std::chrono::steady_clock::now();
    const fake::LongRunReport report =
        fake::RunLongScenario(static_cast<std::uint64_t>(days * 86'400'000.0), kHourBeforeTheWrap);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("# Long run in the fake: %.1f days of polls\n\n", days);
    std::printf(
        "The whole program on the fake backend, its clock moved by hand from an hour before the\n"
        "tick counter wraps: the pointer moves in bursts of 3-pixel steps and rests 0.1-6 s; the\n"
        "idle time is 2 s; a third of the rests press the show key; measuring is on and Esc resets\n"
        "it now and then. Every poll is checked.\n\n");
    std::printf("| figure | value |\n|---|---|\n");
    std::printf("| polls | %llu |\n", static_cast<unsigned long long>(report.polls));
    std::printf("| wraps of the tick counter | %u |\n", report.wraps);
    std::printf("| poll period shortest / longest | %u / %u ms |\n", report.shortestPeriodMs,
                report.longestPeriodMs);
    std::printf("| idle flashes due / key flashes due / flashes started | %llu / %llu / %llu |\n",
                static_cast<unsigned long long>(report.idleFlashesExpected),
                static_cast<unsigned long long>(report.keyFlashesExpected),
                static_cast<unsigned long long>(report.flashesStarted));
    std::printf("| distance label checks | %llu |\n", static_cast<unsigned long long>(report.distanceChecks));
    std::printf("| faults (stall, missed or early flash, wrong distance) | %zu |\n", report.faults.size());
    std::printf("| wall time | %.0f s |\n", seconds);
    for (const std::string& fault : report.faults) std::printf("\n- fault: %s", fault.c_str());
    std::printf("\n");
    return report.faults.empty() ? 0 : 1;
}
