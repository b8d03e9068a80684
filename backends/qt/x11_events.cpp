/*
 * Keeps a second Xlib connection that receives raw XInput 2 key events (and motion on request) on
 * the root window, plus XFixes cursor notices, and turns them into bit sets of the thirteen
 * watched keys. The constructor checks for XInput 2.1, maps each key to its keycode, selects the
 * events and seeds down_ from the keys already held. Listening stays false when the display or
 * XInput 2.1 is missing. Most queries drain pending events through Handle first; TakeCursorChanged
 * and KeyDown answer from what earlier drains took in.
 */
#include "backends/qt/x11_events.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace qt {

namespace {

constexpr int kEscape = 12;

KeySym KeySymOf(int key) {
    // F1..F12 are consecutive key symbols, so key 3 gives XK_F1 + 3, which is F4.
    return key == kEscape ? XK_Escape : XK_F1 + static_cast<KeySym>(key);
}

bool HasXInput21(Display* display, int& opcode) {
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return false;
    int major = 2;
    int minor = 1;
    // XIQueryVersion is sent the version asked for and answers with the one the server supports;
    // 2.0 fails the test, 2.1 or any 3.x passes.
    return XIQueryVersion(display, &major, &minor) == Success && (major > 2 || minor >= 1);
}

}  // namespace

X11Events::X11Events() : display_(XOpenDisplay(nullptr)) {
    if (!display_ || !HasXInput21(display_, xiOpcode_)) return;
    for (int key = 0; key < kKeyCount; ++key)
        keyCodes_[static_cast<std::size_t>(key)] = XKeysymToKeycode(display_, KeySymOf(key));
    const Window root = DefaultRootWindow(display_);
    SelectRawEvents(false);
    int fixesError = 0;
    if (XFixesQueryExtension(display_, &fixesEventBase_, &fixesError)) {
        XFixesSelectCursorInput(display_, root, XFixesDisplayCursorNotifyMask);
    }
    // Keys held already when the program starts.
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    for (int key = 0; key < kKeyCount; ++key) {
        const int code = keyCodes_[static_cast<std::size_t>(key)];
        // XQueryKeymap gives one bit per keycode, eight to a byte: keycode 67 is bit 3 of byte 8.
        // A key symbol with no key maps to keycode 0 and is skipped.
        if (code != 0 && (static_cast<unsigned char>(keys[code >> 3]) >> (code & 7) & 1))
            down_ |= KeyBits(1u << key);
    }
    XFlush(display_);
    listening_ = true;
}

// Raw events can only be selected on the root window; a selection replaces the previous one.
void X11Events::SelectRawEvents(bool motion) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    if (motion) XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
}

void X11Events::WatchMotion(bool on) {
    // Reselecting only on a change avoids a request per poll; the flush sends the request at once
    // rather than with the next one.
    if (!listening_ || on == watchingMotion_) return;
    watchingMotion_ = on;
    SelectRawEvents(on);
    XFlush(display_);
}

bool X11Events::TakeMotion() {
    Drain();
    const bool moved = motion_;
    motion_ = false;
    return moved;
}

bool X11Events::InputWaiting() {
    Drain();
    return pressed_ != 0 || motion_ || cursorChanged_;
}

X11Events::~X11Events() {
    if (display_) XCloseDisplay(display_);
}

int X11Events::Fd() const {
    return display_ ? ConnectionNumber(display_) : -1;
}

void X11Events::Drain() {
    if (!listening_) return;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Handle(event);
    }
}

int X11Events::KeyOf(int keyCode) const {
    for (int key = 0; key < kKeyCount; ++key) {
        if (keyCodes_[static_cast<std::size_t>(key)] == keyCode) return key;
    }
    return -1;
}

void X11Events::Handle(XEvent& event) {
    if (fixesEventBase_ != 0 && event.type == fixesEventBase_ + XFixesCursorNotify) {
        cursorChanged_ = true;
        return;
    }
    XGenericEventCookie& cookie = event.xcookie;
    // A generic event from another extension, or one whose data cannot be fetched, is left alone;
    // only a fetched cookie is freed below.
    if (cookie.type != GenericEvent || cookie.extension != xiOpcode_ || !XGetEventData(display_, &cookie))
        return;
    if (cookie.evtype == XI_RawMotion) {
        if (watchingMotion_) motion_ = true;
    } else if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        const int key = KeyOf(raw->detail);
        if (key >= 0) {
            const auto bit = KeyBits(1u << key);
            if (cookie.evtype == XI_RawKeyRelease) {
                // ~bit promotes to int, so the result is cast back to the 16-bit set.
                down_ = KeyBits(down_ & ~bit);
            } else if (!(raw->flags & XIKeyRepeat)) {
                down_ |= bit;
                pressed_ |= bit;
            }
        }
    }
    XFreeEventData(display_, &cookie);
}

bool X11Events::KeyDown(int key) {
    return (down_ >> key) & 1;
}

X11Events::KeyBits X11Events::TakePresses() {
    Drain();
    const KeyBits pressed = pressed_;
    pressed_ = 0;
    return pressed;
}

bool X11Events::TakeCursorChanged() {
    const bool changed = cursorChanged_;
    cursorChanged_ = false;
    return changed;
}

}  // namespace qt
