#include "app/program.h"
#include "backends/win32/base/com_apartment.h"
#include "backends/win32/services/win32_platform.h"
#include "backends/win32/peers/win32_toolkit.h"
#include "locator/marker_form.h"

namespace {

// The benchmarks build a second executable with the older pacing to compare the two.
ProgramOptions BuildOptions() {
    ProgramOptions options;
#ifdef QM_SLEEP_AND_SPIN_PACING
    options.pacing = PacingMode::SleepAndSpin;
#endif
    return options;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const win32::ComApartment apartment;
    win32::Win32Platform system;
    win32::Win32Toolkit toolkit(instance);
    return RunQuillmark(toolkit, system, BuildOptions());
}
