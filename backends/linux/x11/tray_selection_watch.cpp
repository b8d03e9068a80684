#include "backends/linux/x11/tray_selection_watch.h"

// Xlib after Qt: its macros (Bool, Status, None...) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <string>

namespace qt {

void TraySelectionWatch::CloseDisplay::operator()(_XDisplay* display) const {
    XCloseDisplay(display);
}

TraySelectionWatch::TraySelectionWatch(std::function<void(bool present)> changed)
    : display_(XOpenDisplay(nullptr)), changed_(std::move(changed)) {
    if (!display_) return;
    Display* display = display_.get();
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &fixesEventBase_, &errorBase)) {
        display_.reset();
        return;
    }
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    selection_ = XInternAtom(display, name.c_str(), False);
    // Selected before the owner is read, so that a tray starting in between is not missed.
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), selection_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    present_ = XGetSelectionOwner(display, selection_) != 0;
    readable_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { TakeEvents(); });
    // The owner's reply may have brought events along into Xlib's queue.
    TakeEvents();
}

TraySelectionWatch::~TraySelectionWatch() = default;

// The owner is read again after any notice: a notice of the old owner's end may follow the new
// owner's start. Events that the reply brings along wait in Xlib's queue, not on the socket, so they
// are taken in too before the loop sleeps.
void TraySelectionWatch::TakeEvents() {
    Display* display = display_.get();
    bool present = present_;
    do {
        bool noticed = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == fixesEventBase_ + XFixesSelectionNotify) noticed = true;
        }
        if (noticed) present = XGetSelectionOwner(display, selection_) != 0;
    } while (XQLength(display) > 0);
    if (present == present_) return;
    present_ = present;
    if (changed_) changed_(present);
}

}  // namespace qt
