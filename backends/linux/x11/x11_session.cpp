/*
 * Reads the pointer's position, whether it is hidden, and whether the monitors sleep. The position
 * comes from an XCB connection of its own when it opened and the screen's root was found,
 * otherwise from XQueryPointer on Qt's display; the cursor image and DPMS are always asked on Qt's
 * display.
 */
#include "backends/linux/x11/x11_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/dpms.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "backends/linux/x11/x_deleters.h"

namespace qt {

void XFreeDeleter::operator()(void* data) const {
    if (data) XFree(data);
}

// Opens a connection only to see whether it succeeds, then closes it.
bool X11DisplayAnswers(const char* name) {
    Display* display = XOpenDisplay(name);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

X11Session::X11Session(_XDisplay* qtDisplay) : display_(qtDisplay) {
    int event = 0;
    int error = 0;
    // DPMS support is checked once here; without it DisplayAsleep always answers false.
    dpms_ = DPMSQueryExtension(display_, &event, &error) && DPMSCapable(display_);
    int screenNumber = 0;
    // With a null name XCB uses $DISPLAY and writes the preferred screen number; the iterator then
    // steps that many screens, so screen 1 takes one step. Too few screens drops the connection
    // and falls back to Xlib.
    own_.reset(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(own_.get())) {
        own_.reset();
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(own_.get()));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (screens.rem) {
        root_ = screens.data->root;
    } else {
        own_.reset();
    }
}

void X11Session::Disconnect::operator()(xcb_connection_t* connection) const {
    xcb_disconnect(connection);
}

std::optional<X11Session::PointerPosition> X11Session::Pointer() const {
    if (!own_) return PointerByXlib();
    const std::unique_ptr<xcb_query_pointer_reply_t, FreeDeleter> reply(
        xcb_query_pointer_reply(own_.get(), xcb_query_pointer(own_.get(), root_), nullptr));
    // The server sends keyboard map notices to every client unasked; they are dropped as they come.
    while (xcb_generic_event_t* unasked = xcb_poll_for_queued_event(own_.get())) std::free(unasked);
    // same_screen is false when the pointer is on another screen of the display.
    if (!reply || !reply->same_screen) return std::nullopt;
    return PointerPosition{reply->root_x, reply->root_y};
}

std::optional<X11Session::PointerPosition> X11Session::PointerByXlib() const {
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &windowX,
                       &windowY, &buttons)) {
        return std::nullopt;
    }
    return PointerPosition{rootX, rootY};
}

std::optional<bool> X11Session::PointerHidden() const {
    const std::unique_ptr<XFixesCursorImage, XFreeDeleter> image(XFixesGetCursorImage(display_));
    if (!image) return std::nullopt;
    // The count is taken in unsigned long; a 32×32 cursor has 1024 pixels, and any one with a
    // nonzero alpha byte means the pointer shows.
    const unsigned long count = static_cast<unsigned long>(image->width) * image->height;
    for (unsigned long i = 0; i < count; ++i) {
        if ((image->pixels[i] >> 24) != 0) return false;  // pixels are ARGB in unsigned longs
    }
    return true;
}

bool X11Session::DisplayAsleep() const {
    if (!dpms_) return false;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    // A failed query or disabled DPMS reads as awake; standby, suspend and off all read as asleep.
    return DPMSInfo(display_, &level, &enabled) && enabled && level != DPMSModeOn;
}

}  // namespace qt
