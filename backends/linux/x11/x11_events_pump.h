#pragma once

#include <QSocketNotifier>
#include <memory>

#include "backends/linux/x11/x11_events.h"

namespace qt {

// Feeds the events connection into X11Events from Qt's event loop: whenever its socket is readable,
// and once more each time the loop is about to block. Any Xlib call on the connection (a flush, a
// round trip) may read waiting events into Xlib's own queue; the socket is then no longer readable
// and would not wake the loop. So before the thread sleeps, whatever Xlib holds is taken in, and the
// loop is woken at once to look at it: nothing the server sent is ever slept through.
class X11EventsPump {
  public:
    explicit X11EventsPump(X11Events& events);
    ~X11EventsPump();
    X11EventsPump(const X11EventsPump&) = delete;
    X11EventsPump& operator=(const X11EventsPump&) = delete;

  private:
    void BeforeBlocking();

    X11Events& events_;
    std::unique_ptr<QSocketNotifier> readable_;
    QMetaObject::Connection aboutToBlock_;
};

}  // namespace qt
