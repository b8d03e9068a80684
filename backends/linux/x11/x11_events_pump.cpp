/*
 * Hooks X11Events into Qt's event loop: a socket notifier drains the connection whenever it is
 * readable, and a handler on the dispatcher's aboutToBlock takes in what Xlib has queued, waking
 * the dispatcher if that found anything. Without a descriptor neither is set up.
 */
#include "backends/linux/x11/x11_events_pump.h"

#include <QAbstractEventDispatcher>

namespace qt {

X11EventsPump::X11EventsPump(X11Events& events) : events_(events) {
    if (events_.Fd() < 0) return;
    readable_ = std::make_unique<QSocketNotifier>(events_.Fd(), QSocketNotifier::Read);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { events_.Drain(); });
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        aboutToBlock_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                         [this] { BeforeBlocking(); });
    }
}

X11EventsPump::~X11EventsPump() {
    // The handler captures this, so it is cut before the dispatcher can call it on a destroyed
    // pump.
    QObject::disconnect(aboutToBlock_);
}

void X11EventsPump::BeforeBlocking() {
    if (events_.TakeQueued() == 0) return;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

}  // namespace qt
