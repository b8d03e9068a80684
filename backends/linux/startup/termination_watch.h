#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "backends/linux/startup/signal_pipe.h"

namespace qt {

// Runs `ending` on the GUI thread when SIGTERM, SIGINT or SIGHUP arrives, then lets the signal do
// what it would have done without this (end the process, as a rule): so that what the program put
// into another process (its KWin script) is taken out also when the program is told to end rather
// than choosing to. A signal the program was started to ignore (nohup) stays ignored.
class TerminationWatch {
  public:
    explicit TerminationWatch(std::function<void()> ending);
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

  private:
    void SignalArrived();

    std::function<void()> ending_;
    SignalPipe signals_;
    // After the pipe, so that it stops watching the pipe before the pipe closes.
    std::unique_ptr<QSocketNotifier> arrived_;
};

}  // namespace qt
