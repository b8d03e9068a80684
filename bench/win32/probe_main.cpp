// The real program with two probes, for the poll benchmark under Wine:
// - every poll reads the pointer state once; each read is stamped, giving the poll intervals;
// - unless QM_BENCH_MESSAGES is 0, a helper thread posts a message to the GUI thread every 50 ms; a
//   message hook stamps when the loop takes it, giving the delay from a posted message to its handling;
// - the time from the process's creation to the start of the message loop.
// After QM_BENCH_SECONDS the helper thread ends the program, which then writes the stamps (in
// microseconds) to the file named by QM_BENCH_LOG.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "backends/win32/com_apartment.h"
#include "backends/win32/win32_platform.h"
#include "backends/win32/win32_toolkit.h"
#include "locator/Unit1.h"

namespace {

double NowMicroseconds() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

// The stamps are taken on two threads; a critical section guards them. The mingw runtime used here
// has no std::thread, so the probe thread is a plain Win32 thread.
struct Stamps {
    Stamps() { InitializeCriticalSection(&lock); }
    ~Stamps() { DeleteCriticalSection(&lock); }
    void Add(std::vector<double>& to) {
        const double now = NowMicroseconds();
        EnterCriticalSection(&lock);
        to.push_back(now);
        LeaveCriticalSection(&lock);
    }
    CRITICAL_SECTION lock;
    std::vector<double> polls;
    std::vector<double> posted;
    std::vector<double> taken;
};

Stamps& TheStamps() {
    static Stamps stamps;
    return stamps;
}

struct ProbeRun {
    DWORD guiThread;
    int seconds;
    bool postMessages;
};

UINT ProbeMessage() {
    static const UINT message = RegisterWindowMessageW(L"QuillmarkBenchProbe");
    return message;
}

class StampingPlatform final : public win32::Win32Platform {
  public:
    long tickReads = 0;
    long keyReads = 0;
    std::uint32_t Ticks() override {
        ++tickReads;
        return Win32Platform::Ticks();
    }
    bool KeyDown(platform::Key key) override {
        ++keyReads;
        return Win32Platform::KeyDown(key);
    }
    platform::PointerState CursorState() override {
        TheStamps().Add(TheStamps().polls);
        return Win32Platform::CursorState();
    }
};

LRESULT CALLBACK StampTakenMessages(int code, WPARAM removal, LPARAM message) {
    const auto* msg = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && msg->message == ProbeMessage()) {
        TheStamps().Add(TheStamps().taken);
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

DWORD WINAPI PostProbes(void* parameter) {
    const auto* run = static_cast<const ProbeRun*>(parameter);
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(run->seconds) * 1000u;
    Sleep(500);  // let the program start
    while (GetTickCount64() < end) {
        if (run->postMessages) {
            TheStamps().Add(TheStamps().posted);
            PostThreadMessageW(run->guiThread, ProbeMessage(), 0, 0);
        }
        Sleep(50);
    }
    PostThreadMessageW(run->guiThread, WM_QUIT, 0, 0);
    return 0;
}

double MillisecondsSinceProcessCreation() {
    FILETIME creation, exitTime, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &creation, &exitTime, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(now) - ticks(creation)) / 10000.0;
}

void WriteStamps(const char* path, double loopStartMs, const StampingPlatform& system) {
    FILE* out = std::fopen(path, "w");
    if (!out) return;
    std::fprintf(out, "loop_start_ms %.1f\n", loopStartMs);
    std::fprintf(out, "tick_reads %ld\n", system.tickReads);
    std::fprintf(out, "key_reads %ld\n", system.keyReads);
    const Stamps& stamps = TheStamps();
    for (double t : stamps.polls) std::fprintf(out, "poll %.1f\n", t);
    for (double t : stamps.posted) std::fprintf(out, "posted %.1f\n", t);
    for (double t : stamps.taken) std::fprintf(out, "taken %.1f\n", t);
    std::fclose(out);
}

int EnvInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const win32::ComApartment apartment;
    StampingPlatform system;
    win32::Win32Toolkit toolkit(instance);
    ProgramOptions options;
#ifdef QM_SLEEP_AND_SPIN_PACING
    options.pacing = PacingMode::SleepAndSpin;
#endif
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, StampTakenMessages, nullptr, GetCurrentThreadId());
    ProbeRun run{GetCurrentThreadId(), EnvInt("QM_BENCH_SECONDS", 60), EnvInt("QM_BENCH_MESSAGES", 1) != 0};
    HANDLE prober = CreateThread(nullptr, 0, PostProbes, &run, 0, nullptr);
    Program program(toolkit, system, options);
    double loopStartMs = 0;
    if (program.Start()) {
        loopStartMs = MillisecondsSinceProcessCreation();
        program.Run();
    }
    if (prober) {
        WaitForSingleObject(prober, INFINITE);
        CloseHandle(prober);
    }
    if (hook) UnhookWindowsHookEx(hook);
    if (const char* log = std::getenv("QM_BENCH_LOG")) WriteStamps(log, loopStartMs, system);
    return 0;
}
