// On a real X connection: a key press that Xlib read into its own queue just before the event loop
// goes to sleep (at a flush, or at the round trips that look up a changed key map) must wake the loop
// at once, as the program's event loop runs it. Prints one line per check and exits 0 when all pass.
#include <poll.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "backends/linux/x11/x11_events.h"
#include "backends/linux/x11/x11_events_pump.h"

namespace {

bool Readable(int fd, int timeoutMs) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, timeoutMs) > 0;
}

bool Run(const char* command) {
    return std::system(command) == 0;
}

// Runs the loop as the program waits for input: until an event comes, or at the latest after 3 s.
// True when something other than the time limit ended the wait.
bool WokenBeforeTheTimeLimit() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    bool timeUp = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&timeUp] { timeUp = true; });
    limit.start(3000);
    dispatcher->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    return !timeUp;
}

// What is pending in the loop now (posted events, the socket if readable), without waiting.
void Settle(qt::X11Events& events) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
    events.TakePresses();
}

int failures = 0;

void Check(const std::string& what, bool passed) {
    std::printf("%s: %s\n", passed ? "PASS" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!passed) ++failures;
}

// The press arrives; the connection is then read by `readsTheConnection` before the loop sleeps.
template <typename Reads>
void PressArrivesBefore(qt::X11Events& events, const std::string& what, Reads readsTheConnection) {
    Settle(events);
    if (!Run("xdotool keydown F2") || !Readable(events.Fd(), 5000)) {
        Check(what + ": the press reached the connection", false);
        return;
    }
    readsTheConnection();
    const bool stillReadable = Readable(events.Fd(), 0);
    std::printf("      (the socket is %s after the read)\n",
                stillReadable ? "still readable" : "no longer readable");
    Check(what + ": the loop is woken at once", WokenBeforeTheTimeLimit());
    Check(what + ": and the press is there for the next poll",
          events.TakePresses().Contains(platform::Key::F2));
    Run("xdotool keyup F2");
    Readable(events.Fd(), 2000);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_NO_GLIB", "1");  // the event dispatcher the program uses
    QCoreApplication application(argc, argv);
    qt::X11Events events;
    if (!events.Listening()) {
        std::puts("FAIL: no XInput 2.1 on this display");
        return 1;
    }
    qt::X11EventsPump pump(events);

    PressArrivesBefore(events, "a press read by the flush that starts the motion watch",
                       [&events] { events.WatchMotion(true); });
    events.WatchMotion(false);

    // A changed key map makes the next key read look the keys up again, in round trips.
    Settle(events);
    Run("xmodmap -e 'keycode 200 = F13'");
    Readable(events.Fd(), 5000);
    Settle(events);
    PressArrivesBefore(events, "a press read by the look-up of a changed key map",
                       [&events] { events.KeyDown(platform::Key::F2); });
    return failures == 0 ? 0 : 1;
}
