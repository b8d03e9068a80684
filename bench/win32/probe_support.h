// What the Wine benchmark's builds share: stamps taken on two threads, a helper thread that posts a
// probe message every 50 ms and ends the run, and the log the benchmark script reads. With
// QM_BENCH_RESOURCES=1 the helper also counts the program's GDI objects and windows once a second (for
// bench/soak.sh). The stamps are QueryPerformanceCounter readings, which Wine takes from
// CLOCK_MONOTONIC_RAW.
#pragma once

#include <windows.h>

#include <vector>

namespace bench {

struct Counts {
    long tickReads = 0;
    long keyReads = 0;
};

// Stamps a poll (one per pointer read).
void StampPoll();
// The registered message the helper thread posts.
UINT ProbeMessage();
// A message hook that stamps when the loop takes a probe message.
LRESULT CALLBACK StampTakenMessages(int code, WPARAM removal, LPARAM message);

// The helper thread and the hook of one run, set up from QM_BENCH_SECONDS, QM_BENCH_MESSAGES and
// QM_BENCH_RESOURCES. The seconds count from the start of the message loop; then the helper posts
// WM_QUIT to the GUI thread. When the program ends first, the helper stops with it.
class ProbeRun {
  public:
    ProbeRun();
    ~ProbeRun();
    ProbeRun(const ProbeRun&) = delete;
    ProbeRun& operator=(const ProbeRun&) = delete;

    // The message loop starts now: notes the time since the process began and creates the file named
    // by QM_BENCH_READY, so that the benchmark measures the loop, not the start-up.
    void LoopStarts();
    // Waits for the helper, removes the hook and writes the stamps, in microseconds, to the file
    // named by QM_BENCH_LOG.
    void Finish(const Counts& counts);

    DWORD guiThread;
    int seconds;
    bool postMessages;
    bool sampleResources;
    HANDLE loopStarted;  // a manual-reset event
    HANDLE stop;         // a manual-reset event: the program has ended

  private:
    void Stop();

    double loopStartMs_ = 0;
    HHOOK hook_;
    HANDLE prober_;
};

}  // namespace bench
