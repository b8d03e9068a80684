// The real program with two probes, for the poll benchmark under Wine:
// - every poll reads the pointer once; each read is stamped, giving the poll intervals;
// - unless QM_BENCH_MESSAGES is 0, a helper thread posts a message to the GUI thread every 50 ms; a
//   message hook stamps when the loop takes it, giving the delay from a posted message to its handling;
// - the time from the process's creation to the start of the message loop.
// After QM_BENCH_SECONDS the helper thread ends the program, which then writes the stamps (in
// microseconds) to the file named by QM_BENCH_LOG.
#include <cstdint>

#include "app/program.h"
#include "backends/win32/base/com_apartment.h"
#include "backends/win32/services/win32_platform.h"
#include "backends/win32/peers/win32_toolkit.h"
#include "bench/win32/probe_support.h"
#include "locator/marker_form.h"

namespace {

class StampingPlatform final : public win32::Win32Platform {
  public:
    bench::Counts counts;
    std::uint32_t Ticks() override {
        ++counts.tickReads;
        return Win32Platform::Ticks();
    }
    bool KeyDown(platform::Key key) override {
        ++counts.keyReads;
        return Win32Platform::KeyDown(key);
    }
    platform::PointerReading ReadPointer() override {
        bench::StampPoll();
        return Win32Platform::ReadPointer();
    }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const win32::ComApartment apartment;
    StampingPlatform system;
    win32::Win32Toolkit toolkit(instance);
    ProgramOptions options;
#ifdef QM_SLEEP_AND_SPIN_PACING
    options.pacing = PacingMode::SleepAndSpin;
#endif
    bench::ProbeRun run;
    Program program(toolkit, system, options);
    if (program.Start()) {
        run.LoopStarts();
        program.Run();
    }
    run.Finish(system.counts);
    return 0;
}
