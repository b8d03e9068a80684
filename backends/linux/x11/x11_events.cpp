/*
 * Opens an Xlib connection of its own and turns what the server sends into a few flags and slot
 * bit sets that polls read and clear. Raw key presses and releases set bits in down_ and pressed_,
 * XFixes cursor notices set cursorChanged_, raw motion sets motion_ while watched, and screen
 * saver notices update screenSaverOn_ and call its callback. Every event goes through Handle,
 * reached from Drain, which reads the socket, or from TakeQueued, which takes only what Xlib
 * already holds. Key codes map to slots through slotOfKeyCode_, rebuilt lazily once keyCodesStale_
 * is set.
 */
#include "backends/linux/x11/x11_events.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>

#include <memory>

#include "backends/linux/x11/x_deleters.h"

namespace qt {

namespace {

// The opcode written here is what Handle later compares against a GenericEvent cookie's extension.
// XIQueryVersion replies with the server's version, so a server at 2.0 fails the test and one at
// 2.3 passes.
bool HasXInput21(Display* display, int& opcode) {
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return false;
    int major = 2;
    int minor = 1;
    return XIQueryVersion(display, &major, &minor) == Success && (major > 2 || minor >= 1);
}

}  // namespace

// Without a connection every member stays at its default: Fd gives -1 and the queue reads take
// nothing in.
X11Events::X11Events() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    FollowKeyboardMap();
    FollowScreenSaver();
    // Also takes the keys held already when the program starts.
    LookUpKeyCodes();
    // cursorChanged_ starts true, so the first TakeCursorChanged reports a change and the image is
    // read once before any notice has arrived.
    const Window root = DefaultRootWindow(display_);
    int fixesError = 0;
    if (XFixesQueryExtension(display_, &fixesEventBase_, &fixesError)) {
        XFixesSelectCursorInput(display_, root, XFixesDisplayCursorNotifyMask);
    }
    if (HasXInput21(display_, xiOpcode_)) {
        SelectRawEvents(false);
        listening_ = true;
    }
    // The selections expect no reply, so the flush is what sends them to the server.
    XFlush(display_);
}

// Raw events can only be selected on the root window; a selection replaces the previous one.
void X11Events::SelectRawEvents(bool motion) {
    // Key presses and releases are always selected, so a call with false drops raw motion but
    // keeps the keys.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    if (motion) XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
}

void X11Events::WatchMotion(bool on) {
    // Skipping an unchanged state avoids sending another selection request.
    if (!listening_ || on == watchingMotion_) return;
    watchingMotion_ = on;
    SelectRawEvents(on);
    XFlush(display_);
}

bool X11Events::TakeMotion() {
    // Events Xlib has already read are taken in first, so a move sitting in its queue still
    // counts.
    TakeQueued();
    const bool moved = motion_;
    motion_ = false;
    return moved;
}

bool X11Events::InputWaiting() {
    TakeQueued();
    return pressed_ != 0 || motion_ || cursorChanged_;
}

bool X11Events::PressWaiting() {
    TakeQueued();
    return pressed_ != 0;
}

X11Events::~X11Events() {
    if (display_) XCloseDisplay(display_);
}

// Core clients hear of a new map through MappingNotify, which comes unasked; XKB reports a changed map
// (setxkbmap, xmodmap) and a keyboard with another map only to those that ask.
void X11Events::FollowKeyboardMap() {
    int opcode = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    // A failed query leaves XKB notices unrecognised in Handle; the core MappingNotify still marks
    // the key codes stale.
    if (!XkbQueryExtension(display_, &opcode, &xkbEventBase_, &error, &major, &minor)) {
        xkbEventBase_ = -1;
        return;
    }
    constexpr unsigned long kMapEvents = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    // Passing the same mask as both selection and value turns exactly these two notices on.
    XkbSelectEvents(display_, XkbUseCoreKbd, kMapEvents, kMapEvents);
}

void X11Events::FollowScreenSaver() {
    int error = 0;
    if (!XScreenSaverQueryExtension(display_, &screenSaverEventBase_, &error)) {
        screenSaverEventBase_ = -1;
        return;
    }
    const Window root = DefaultRootWindow(display_);
    // Input is selected before the state is queried, so a change right after the query still
    // arrives as a notice.
    XScreenSaverSelectInput(display_, root, ScreenSaverNotifyMask);
    const std::unique_ptr<XScreenSaverInfo, XFreeDeleter> info(XScreenSaverAllocInfo());
    if (info && XScreenSaverQueryInfo(display_, root, info.get()))
        screenSaverOn_ = info->state == ScreenSaverOn;
}

// The key codes that carry the program's keys now, in any column of the map; and which are down.
void X11Events::LookUpKeyCodes() {
    keyCodesStale_ = false;
    // Resetting every entry first drops key codes that no longer carry a program key.
    slotOfKeyCode_.fill(kNoSlot);
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display_, &first, &last);
    int columns = 0;
    const std::unique_ptr<KeySym, XFreeDeleter> map(
        XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &columns));
    if (map) {
        for (int code = first; code <= last && code < static_cast<int>(slotOfKeyCode_.size()); ++code) {
            for (int column = 0; column < columns; ++column) {
                // The map holds `columns` KeySyms per key code from `first` on; with first 8 and 4
                // columns, code 10 starts at index 8. The first column naming a program key wins.
                const KeySym symbol = map.get()[(code - first) * columns + column];
                const auto key = platform::KeyOfCode(kKeySyms, static_cast<unsigned long>(symbol));
                if (!key) continue;
                slotOfKeyCode_[static_cast<std::size_t>(code)] =
                    static_cast<signed char>(*platform::RowOfKey(kKeySyms, *key));
                break;
            }
        }
    }
    // Held keys are read from the server again, so keys already down at start or while the map
    // changed are counted.
    down_ = SlotsDownNow();
}

X11Events::SlotBits X11Events::SlotsDownNow() const {
    char keys[32] = {};
    // The 32 bytes are 256 bits, one per key code: code 50 is bit 2 of byte 6.
    XQueryKeymap(display_, keys);
    SlotBits bits = 0;
    for (std::size_t code = 0; code < slotOfKeyCode_.size(); ++code) {
        const int slot = slotOfKeyCode_[code];
        if (slot != kNoSlot && (static_cast<unsigned char>(keys[code >> 3]) >> (code & 7) & 1))
            bits |= SlotBits(1u << slot);
    }
    return bits;
}

int X11Events::Fd() const {
    return display_ ? ConnectionNumber(display_) : -1;
}

// XPending flushes and reads the socket; TakeQueued below reads nothing from it, and its count
// lets the pump tell whether anything was hiding in Xlib's queue.
void X11Events::Drain() {
    if (!display_) return;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Handle(event);
    }
}

int X11Events::TakeQueued() {
    if (!display_) return 0;
    int taken = 0;
    while (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Handle(event);
        ++taken;
    }
    return taken;
}

// A new map is looked up when a key next needs it, so that several changes in a row cost one look-up,
// and key events that came before the change are still read with the map they were typed in.
void X11Events::Handle(XEvent& event) {
    if (event.type == MappingNotify) {
        // Xlib's own keysym cache is updated right away; a change of the pointer's button map
        // leaves the key codes alone.
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request != MappingPointer) keyCodesStale_ = true;
        return;
    }
    if (xkbEventBase_ >= 0 && event.type == xkbEventBase_) {
        // XKB sends all its notices under one event type, telling them apart by xkb_type.
        const int kind = reinterpret_cast<const XkbEvent&>(event).any.xkb_type;
        if (kind == XkbMapNotify || kind == XkbNewKeyboardNotify) keyCodesStale_ = true;
        return;
    }
    if (screenSaverEventBase_ >= 0 && event.type == screenSaverEventBase_ + ScreenSaverNotify) {
        // Any state other than off counts as on, and the callback runs only on a real change.
        const bool on = reinterpret_cast<const XScreenSaverNotifyEvent&>(event).state != ScreenSaverOff;
        if (on != screenSaverOn_) {
            screenSaverOn_ = on;
            if (screenSaverChanged_) screenSaverChanged_(on);
        }
        return;
    }
    // fixesEventBase_ stays 0 when XFixes is missing, which is what this test relies on.
    if (fixesEventBase_ != 0 && event.type == fixesEventBase_ + XFixesCursorNotify) {
        cursorChanged_ = true;
        return;
    }
    XGenericEventCookie& cookie = event.xcookie;
    // The event data is fetched only for XInput events; the free at the end is reached only after
    // a successful fetch.
    if (!listening_ || cookie.type != GenericEvent || cookie.extension != xiOpcode_ ||
        !XGetEventData(display_, &cookie))
        return;
    if (cookie.evtype == XI_RawMotion) {
        if (watchingMotion_) motion_ = true;
    } else if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        // The stale map is looked up before the code is read, so this event already uses the new
        // map.
        if (keyCodesStale_) LookUpKeyCodes();
        // Key codes outside the table's 0..255 are treated as carrying no key.
        const bool known = raw->detail >= 0 && raw->detail < static_cast<int>(slotOfKeyCode_.size());
        const int slot = known ? slotOfKeyCode_[static_cast<std::size_t>(raw->detail)] : kNoSlot;
        if (slot != kNoSlot) {
            const auto bit = SlotBits(1u << slot);
            if (cookie.evtype == XI_RawKeyRelease) {
                down_ = SlotBits(down_ & ~bit);
            } else if (!(raw->flags & XIKeyRepeat)) {
                down_ |= bit;
                pressed_ |= bit;
            }
        }
    }
    XFreeEventData(display_, &cookie);
}

// Without XInput 2 the server is asked each time.
bool X11Events::KeyDown(platform::Key key) {
    const auto slot = platform::RowOfKey(kKeySyms, key);
    if (!display_ || !slot) return false;
    if (keyCodesStale_) LookUpKeyCodes();
    // While listening, the bits tracked from events answer; otherwise the server's key state is
    // queried.
    const SlotBits bits = listening_ ? down_ : SlotsDownNow();
    return (bits >> *slot) & 1;
}

platform::KeySet X11Events::TakePresses() {
    // Queued events are taken in first, so a press Xlib has already read is not left for the next
    // call.
    TakeQueued();
    platform::KeySet presses;
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        if ((pressed_ >> slot) & 1) presses.Add(kKeySyms[slot].key);
    }
    pressed_ = 0;
    return presses;
}

bool X11Events::TakeCursorChanged() {
    // Reads and clears the flag without taking in queued events.
    const bool changed = cursorChanged_;
    cursorChanged_ = false;
    return changed;
}

}  // namespace qt
