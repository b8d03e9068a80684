/*
 * Each watched signal becomes one byte on a non-blocking pipe. The constructor makes the pipe and
 * hands its write end to the handler through a file-scope variable. It then installs the handler
 * for every listed signal not inherited as ignored, keeping the old action. A waiting thread reads
 * the bytes with Take. RestorePrevious and the destructor put the kept actions back, the
 * destructor before it closes the pipe.
 */
#include "backends/linux/startup/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qt {

namespace {

// The write end for the handler, which can use nothing it would have to look up.
int handlerWriteEnd = -1;

extern "C" void WriteSignalNumber(int signal) {
    // write may change errno, so the interrupted code gets back the value it had.
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(handlerWriteEnd, &number, 1);
    errno = savedErrno;
}

}  // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signals) {
    if (::pipe2(ends_, O_CLOEXEC | O_NONBLOCK) != 0) {
        ends_[0] = ends_[1] = -1;
        return;
    }
    handlerWriteEnd = ends_[1];
    struct sigaction action = {};
    action.sa_handler = WriteSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : signals) {
        Watched watched{signal, {}};
        // A signal whose current action cannot be read is skipped and never recorded, so neither
        // RestorePrevious nor the destructor touches it.
        if (::sigaction(signal, nullptr, &watched.previous) != 0) continue;
        if (watched.previous.sa_handler == SIG_IGN) continue;
        if (::sigaction(signal, &action, nullptr) == 0) watched_.push_back(watched);
    }
}

SignalPipe::~SignalPipe() {
    for (const Watched& watched : watched_) ::sigaction(watched.signal, &watched.previous, nullptr);
    // When pipe2 failed nothing was recorded, so only the pipe's ends need this guard.
    if (ends_[0] < 0) return;
    handlerWriteEnd = -1;
    ::close(ends_[0]);
    ::close(ends_[1]);
}

std::optional<int> SignalPipe::Take() {
    unsigned char number = 0;
    if (ends_[0] < 0 || ::read(ends_[0], &number, 1) != 1) return std::nullopt;
    return number;
}

void SignalPipe::RestorePrevious(int signal) {
    for (const Watched& watched : watched_) {
        if (watched.signal == signal) ::sigaction(signal, &watched.previous, nullptr);
    }
}

}  // namespace qt
