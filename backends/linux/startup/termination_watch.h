#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace qt {

// Runs `ending` on the GUI thread when SIGTERM, SIGINT or SIGHUP arrives, then lets the signal end the
// process as it would have without this: so that what the program put into another process (its
// KWin script) is taken out also when the program is told to end rather than choosing to.
class TerminationWatch {
  public:
    explicit TerminationWatch(std::function<void()> ending);
    ~TerminationWatch();
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

  private:
    void SignalArrived();

    std::function<void()> ending_;
    std::unique_ptr<QSocketNotifier> arrived_;
};

}  // namespace qt
