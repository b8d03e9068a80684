#include "backends/linux/startup/termination_watch.h"

#include <csignal>

namespace qt {

TerminationWatch::TerminationWatch(std::function<void()> ending)
    : ending_(std::move(ending)), signals_({SIGTERM, SIGINT, SIGHUP}) {
    if (signals_.ReadEnd() < 0) return;
    arrived_ = std::make_unique<QSocketNotifier>(signals_.ReadEnd(), QSocketNotifier::Read);
    QObject::connect(arrived_.get(), &QSocketNotifier::activated, [this] { SignalArrived(); });
}

void TerminationWatch::SignalArrived() {
    const auto signal = signals_.Take();
    if (!signal) return;
    if (ending_) ending_();
    signals_.RestorePrevious(*signal);
    std::raise(*signal);
}

}  // namespace qt
