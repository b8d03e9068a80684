// The Linux edition's watch of the signals that end it: what it does to the process's own handling
// of them, driven with real signals.
#include "backends/linux/startup/signal_pipe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <optional>

namespace {

// How SIGHUP is handled before the pipe is set up.
enum class Before { Default, Ignored, OwnHandler };

extern "C" void OwnHandler(int) {}

using Handler = void (*)(int);

// Maps each starting state to the handler sigaction should report, so the test can install it and
// later check that it was put back.
Handler HandlerOf(Before before) {
    switch (before) {
        case Before::Ignored:
            return SIG_IGN;
        case Before::OwnHandler:
            return OwnHandler;
        case Before::Default:
            break;
    }
    return SIG_DFL;
}

// Reads the current handler without changing it, by passing no new action.
Handler CurrentHandler(int signal) {
    struct sigaction current = {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// More signals than the pipe holds (64 KiB on Linux), as a stream of them that nobody reads would be.
void FillWithSignals(int signal) {
    // Raises the signal 70 000 times while nothing reads the pipe, so the handler's writes meet a
    // full pipe.
    for (int i = 0; i < 70'000; ++i) std::raise(signal);
}

TEST(SignalPipe, ASignalArrivesAsItsNumberAndTheProcessKeepsItsOwnHandling) {
    const struct {
        const char* name;
        Before before;
        bool pipeFull;
        bool arrives;
    } cases[] = {
        {"default action", Before::Default, false, true},
        {"inherited as ignored (nohup): stays ignored", Before::Ignored, false, false},
        {"a handler of the process's own: put back afterwards", Before::OwnHandler, false, true},
        {"the pipe full: the interrupted code's errno is kept", Before::Default, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct sigaction before = {};
        before.sa_handler = HandlerOf(c.before);
        sigemptyset(&before.sa_mask);
        ASSERT_EQ(::sigaction(SIGHUP, &before, nullptr), 0);
        {
            // The pipe takes over SIGHUP inside this block, and its destructor puts back the
            // handler set just before.
            qt::SignalPipe pipe({SIGHUP});
            ASSERT_GE(pipe.ReadEnd(), 0);
            if (c.before == Before::Ignored) {
                // A signal that was ignored when the pipe was made stays ignored, so nothing
                // arrives in that case.
                EXPECT_EQ(CurrentHandler(SIGHUP), SIG_IGN);
            }
            if (c.pipeFull) FillWithSignals(SIGHUP);
            // EDOM has nothing to do with pipes or signals, so finding it unchanged shows the
            // handler leaves errno as the interrupted code had it, even when the pipe is full.
            errno = EDOM;
            std::raise(SIGHUP);
            EXPECT_EQ(errno, EDOM);
            EXPECT_EQ(pipe.Take(), c.arrives ? std::optional<int>(SIGHUP) : std::nullopt);
        }
        // Once the pipe is gone, the earlier handler is back in place.
        EXPECT_EQ(CurrentHandler(SIGHUP), HandlerOf(c.before));
    }
    ::signal(SIGHUP, SIG_DFL);
}

TEST(SignalPipe, RaisingAgainAfterRestoringDoesWhatTheProcessHadSet) {
    ::signal(SIGINT, OwnHandler);
    {
        qt::SignalPipe pipe({SIGINT});
        std::raise(SIGINT);
        EXPECT_EQ(pipe.Take(), std::optional<int>(SIGINT));
        // RestorePrevious hands SIGINT back before the pipe is destroyed, so the next raise runs
        // OwnHandler and nothing reaches the pipe.
        pipe.RestorePrevious(SIGINT);
        EXPECT_EQ(CurrentHandler(SIGINT), OwnHandler);
        std::raise(SIGINT);  // the process's handler: it goes on
        EXPECT_EQ(pipe.Take(), std::nullopt);
    }
    ::signal(SIGINT, SIG_DFL);
}

}  // namespace
