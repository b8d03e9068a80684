#include "backends/linux/startup/termination_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace qt {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler can only write to a descriptor it knows without asking anyone: the pipe's ends
// live here, for the one watch the program makes.
int signalPipe[2] = {-1, -1};

extern "C" void WriteSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &number, 1);
}

}  // namespace

TerminationWatch::TerminationWatch(std::function<void()> ending) : ending_(std::move(ending)) {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    arrived_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(arrived_.get(), &QSocketNotifier::activated, [this] { SignalArrived(); });
    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

TerminationWatch::~TerminationWatch() {
    if (!arrived_) return;
    for (int signal : kSignals) std::signal(signal, SIG_DFL);
    arrived_.reset();
    close(signalPipe[0]);
    close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationWatch::SignalArrived() {
    unsigned char number = 0;
    if (read(signalPipe[0], &number, 1) != 1) return;
    if (ending_) ending_();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

}  // namespace qt
