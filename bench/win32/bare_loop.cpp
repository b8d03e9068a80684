// The floor for the poll benchmark under Wine: no program, only a loop that waits for input or the
// next poll with MsgWaitForMultipleObjectsEx and, every 100 ms, makes the system calls of a poll
// while the pointer rests (default settings: the on key and the show key, one pointer read, the
// clock). Probed and logged as the program is.
#include <windows.h>
// after windows.h, which it needs
#include <mmsystem.h>

#include "bench/win32/probe_support.h"

namespace {

constexpr DWORD kPollPeriodMs = 100;

// The reads of a resting poll; volatile keeps the compiler from dropping them.
void RestingPollReads(bench::Counts& counts) {
    bench::StampPoll();
    volatile SHORT onKey = GetAsyncKeyState(VK_F3);
    CURSORINFO info{};
    info.cbSize = sizeof(CURSORINFO);
    volatile BOOL pointer = GetCursorInfo(&info);
    volatile DWORD idle = timeGetTime();
    volatile SHORT showKey = GetAsyncKeyState(VK_F2);
    (void)onKey, (void)pointer, (void)idle, (void)showKey;
    counts.keyReads += 2;
    counts.tickReads += 1;
}

// Dispatches what is queued; false once WM_QUIT came.
bool DrainMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        DispatchMessageW(&message);
    }
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's message queue
    bench::Counts counts;
    bench::ProbeRun run;
    run.LoopStarts();
    DWORD lastPoll = timeGetTime() - kPollPeriodMs;
    while (DrainMessages()) {
        const DWORD now = timeGetTime();
        ++counts.tickReads;
        if (now - lastPoll >= kPollPeriodMs) {
            lastPoll = now;
            RestingPollReads(counts);
        }
        const DWORD elapsed = timeGetTime() - lastPoll;
        ++counts.tickReads;
        const DWORD wait = elapsed < kPollPeriodMs ? kPollPeriodMs - elapsed : 0;
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    run.Finish(counts);
    return 0;
}
