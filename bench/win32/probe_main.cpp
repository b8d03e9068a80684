// The real program with two probes, for the poll benchmark under Wine:
// - every poll reads the pointer state once; each read is stamped, giving the poll intervals;
// - unless QM_BENCH_MESSAGES is 0, a helper thread posts a message to the GUI thread every 50 ms; a
//   message hook stamps when the loop takes it, giving the delay from a posted message to its handling;
// - the time from the process's creation to the start of the message loop;
// - with QM_BENCH_RESOURCES=1, once a second the program's GDI objects and windows (for the soak,
//   bench/soak.sh).
// The stamps are QueryPerformanceCounter readings, which Wine takes from CLOCK_MONOTONIC_RAW.
// After QM_BENCH_SECONDS, or when the program ends, the helper thread stops; the program then writes
// the stamps (in microseconds) to the file named by QM_BENCH_LOG.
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
    void Sample(int gdi, int windows) {
        const double now = NowMicroseconds();
        EnterCriticalSection(&lock);
        samples.push_back({now, gdi, windows});
        LeaveCriticalSection(&lock);
    }
    struct ResourceSample {
        double at;
        int gdi;
        int windows;
    };
    CRITICAL_SECTION lock;
    std::vector<double> polls;
    std::vector<double> posted;
    std::vector<double> taken;
    std::vector<ResourceSample> samples;
};

Stamps& TheStamps() {
    static Stamps stamps;
    return stamps;
}

struct ProbeRun {
    DWORD guiThread;
    int seconds;
    bool postMessages;
    bool sampleResources;
    HANDLE stop;
};

// GetGuiResources is not implemented by Wine. The GDI objects are counted in the process's GDI
// handle table instead (its address is in the process environment block, where Windows has it
// too); stock objects are counted as well, a constant part.
int GdiObjects() {
#ifdef _WIN64
    struct HandleEntry {
        std::uint64_t object;
        std::uint32_t owner;
        std::uint16_t unique;
        std::uint8_t type;
        std::uint8_t flags;
        std::uint64_t user;
    };
    constexpr std::size_t kTableOffset = 0xF8;
    constexpr int kEntries = 0x10000;
    // The process environment block's address is at gs:0x60 (NtCurrentTeb through winternl.h trips
    // a false array-bounds warning in GCC 12).
    const std::uint8_t* peb = nullptr;
    asm("movq %%gs:0x60, %0" : "=r"(peb));
    const auto* table = *reinterpret_cast<const HandleEntry* const*>(peb + kTableOffset);
    if (!table) return -1;
    int count = 0;
    for (int i = 0; i < kEntries; ++i) count += table[i].type != 0 ? 1 : 0;
    return count;
#else
    return -1;
#endif
}

BOOL CALLBACK CountOwnWindow(HWND window, LPARAM counter) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<int*>(counter);
    EnumChildWindows(window, CountOwnWindow, counter);
    return TRUE;
}

// The USER objects that can be counted from inside: the program's windows and their children.
int OwnWindows() {
    int count = 0;
    EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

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
    ULONGLONG nextSample = 0;
    while (GetTickCount64() < end) {
        if (run->postMessages) {
            TheStamps().Add(TheStamps().posted);
            PostThreadMessageW(run->guiThread, ProbeMessage(), 0, 0);
        }
        if (run->sampleResources && GetTickCount64() >= nextSample) {
            TheStamps().Sample(GdiObjects(), OwnWindows());
            nextSample = GetTickCount64() + 1000;
        }
        if (WaitForSingleObject(run->stop, 50) == WAIT_OBJECT_0) break;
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
    for (const Stamps::ResourceSample& sample : stamps.samples) {
        std::fprintf(out, "gdi %.1f %d\n", sample.at, sample.gdi);
        std::fprintf(out, "windows %.1f %d\n", sample.at, sample.windows);
    }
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
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ProbeRun run{GetCurrentThreadId(), EnvInt("QM_BENCH_SECONDS", 60), EnvInt("QM_BENCH_MESSAGES", 1) != 0,
                 EnvInt("QM_BENCH_RESOURCES", 0) != 0, stop};
    HANDLE prober = CreateThread(nullptr, 0, PostProbes, &run, 0, nullptr);
    Program program(toolkit, system, options);
    double loopStartMs = 0;
    if (program.Start()) {
        loopStartMs = MillisecondsSinceProcessCreation();
        program.Run();
    }
    if (stop) SetEvent(stop);
    if (prober) {
        WaitForSingleObject(prober, INFINITE);
        CloseHandle(prober);
    }
    if (stop) CloseHandle(stop);
    if (hook) UnhookWindowsHookEx(hook);
    if (const char* log = std::getenv("QM_BENCH_LOG")) WriteStamps(log, loopStartMs, system);
    return 0;
}
