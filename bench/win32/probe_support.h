// What the Wine benchmark's builds share: stamps taken on two threads, a helper thread that posts a
// probe message every 50 ms and ends the run, and the log the benchmark script reads.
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

// The helper thread and the hook of one run, set up from QM_BENCH_SECONDS and QM_BENCH_MESSAGES; after
// the time is up the helper posts WM_QUIT to the GUI thread.
class ProbeRun {
  public:
    ProbeRun();
    ~ProbeRun();
    ProbeRun(const ProbeRun&) = delete;
    ProbeRun& operator=(const ProbeRun&) = delete;

    // Waits for the helper, removes the hook and writes the stamps, in microseconds, to the file
    // named by QM_BENCH_LOG.
    void Finish(double loopStartMs, const Counts& counts);

    DWORD guiThread;
    int seconds;
    bool postMessages;

  private:
    void Stop();

    HHOOK hook_;
    HANDLE prober_;
};

double MillisecondsSinceProcessCreation();

}  // namespace bench
