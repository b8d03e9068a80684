#include "bench/win32/probe_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace bench {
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

DWORD WINAPI PostProbes(void* parameter) {
    const auto* run = static_cast<const ProbeRun*>(parameter);
    WaitForSingleObject(run->loopStarted, 60000);
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(run->seconds) * 1000u;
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

int EnvInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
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

}  // namespace

void StampPoll() {
    TheStamps().Add(TheStamps().polls);
}

UINT ProbeMessage() {
    static const UINT message = RegisterWindowMessageW(L"QuillmarkBenchProbe");
    return message;
}

LRESULT CALLBACK StampTakenMessages(int code, WPARAM removal, LPARAM message) {
    const auto* msg = reinterpret_cast<const MSG*>(message);
    if (code == HC_ACTION && removal == PM_REMOVE && msg->message == ProbeMessage()) {
        TheStamps().Add(TheStamps().taken);
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

ProbeRun::ProbeRun()
    : guiThread(GetCurrentThreadId()),
      seconds(EnvInt("QM_BENCH_SECONDS", 60)),
      postMessages(EnvInt("QM_BENCH_MESSAGES", 1) != 0),
      sampleResources(EnvInt("QM_BENCH_RESOURCES", 0) != 0),
      loopStarted(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      hook_(SetWindowsHookExW(WH_GETMESSAGE, StampTakenMessages, nullptr, GetCurrentThreadId())),
      prober_(CreateThread(nullptr, 0, PostProbes, this, 0, nullptr)) {}

ProbeRun::~ProbeRun() {
    Stop();
    if (loopStarted) CloseHandle(loopStarted);
    if (stop) CloseHandle(stop);
}

void ProbeRun::Stop() {
    if (stop) SetEvent(stop);
    if (loopStarted) SetEvent(loopStarted);  // a program that never reached its loop ends the helper too
    if (prober_) {
        WaitForSingleObject(prober_, INFINITE);
        CloseHandle(prober_);
        prober_ = nullptr;
    }
    if (hook_) {
        UnhookWindowsHookEx(hook_);
        hook_ = nullptr;
    }
}

void ProbeRun::LoopStarts() {
    loopStartMs_ = MillisecondsSinceProcessCreation();
    SetEvent(loopStarted);
    if (const char* path = std::getenv("QM_BENCH_READY")) {
        if (FILE* ready = std::fopen(path, "w")) std::fclose(ready);
    }
}

void ProbeRun::Finish(const Counts& counts) {
    Stop();
    const char* path = std::getenv("QM_BENCH_LOG");
    if (!path) return;
    FILE* out = std::fopen(path, "w");
    if (!out) return;
    std::fprintf(out, "loop_start_ms %.1f\n", loopStartMs_);
    std::fprintf(out, "tick_reads %ld\n", counts.tickReads);
    std::fprintf(out, "key_reads %ld\n", counts.keyReads);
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

}  // namespace bench
