// The kill test's settings writer over the Win32 file services (tests/kill/kill_test.sh --wine).
#include <string>

#include "backends/win32/base/text.h"
#include "backends/win32/services/win32_platform.h"
#include "tests/kill/write_loop.h"

int wmain(int argc, wchar_t** argv) {
    win32::Win32Platform system;
    if (argc != 3) return killtest::WriterMain(system, "", "");
    return killtest::WriterMain(system, win32::Narrow(argv[1]), win32::Narrow(argv[2]));
}
