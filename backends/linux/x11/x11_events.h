#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "backends/linux/x11/key_syms.h"
#include "platform/platform.h"

struct _XDisplay;
union _XEvent;

namespace qt {

// Listens on a connection of its own to what the X server reports about input, so that a poll needs
// to ask little: raw key presses and releases from every device (XInput 2; seen whichever program has
// the focus, also during another program's grab), changes of the pointer's image (XFixes) and, on
// request, raw pointer motion.
// The keyboard map is followed too: after setxkbmap, xmodmap or another keyboard, the keys are looked
// up again before the next key event or key read, so a key moved to another key code keeps working.
class X11Events {
  public:
    X11Events();
    ~X11Events();
    X11Events(const X11Events&) = delete;
    X11Events& operator=(const X11Events&) = delete;

    // False when the connection or XInput 2.1 is missing: key presses between polls are then not seen,
    // and KeyDown asks the server each time.
    bool Listening() const { return listening_; }
    // The connection's file descriptor, readable when events wait; -1 without a connection.
    int Fd() const;
    // Takes in every event that has arrived.
    void Drain();
    // Takes in the events already read from the connection, without asking it for more: whatever
    // arrives later makes it readable and so wakes the event loop, which drains it. Returns how many.
    int TakeQueued();

    // The ones below answer from what was taken in: the event loop drains the connection as soon as
    // it is readable, so a poll needs no read of its own.
    // Whether the key is down, by the presses and releases seen since the start.
    bool KeyDown(platform::Key key);
    // The keys pressed since the last call (a held key's auto-repeat adds nothing); empties the set.
    platform::KeySet TakePresses();
    // Whether the pointer's image changed since the last call.
    bool TakeCursorChanged();
    // Whether the server reports changes of the pointer's image (a pointer hidden or shown again).
    bool SeesCursorChanges() const { return listening_ && fixesEventBase_ != 0; }
    // Raw pointer motion on or off: while on, each move makes the connection readable.
    void WatchMotion(bool on);
    // Whether the pointer moved since the last call while watched.
    bool TakeMotion();
    // Whether a press, motion or a change of the pointer's image came that the next poll takes in.
    bool InputWaiting();
    // Whether a press came that the next poll takes in.
    bool PressWaiting();
    // The X screen saver (MIT-SCREEN-SAVER): on now, and told at once when it goes on or off.
    bool ScreenSaverOn() const { return screenSaverOn_; }
    void OnScreenSaverChanged(std::function<void(bool on)> changed) {
        screenSaverChanged_ = std::move(changed);
    }

  private:
    // A key's slot is its row in kKeySyms.
    static constexpr std::size_t kSlots = kKeySyms.size();
    using SlotBits = std::uint16_t;
    static_assert(kSlots <= 16, "SlotBits holds a bit per key");
    static constexpr int kNoSlot = -1;

    void Handle(::_XEvent& event);
    void SelectRawEvents(bool motion);
    void FollowKeyboardMap();
    void FollowScreenSaver();
    void LookUpKeyCodes();
    SlotBits SlotsDownNow() const;

    _XDisplay* display_ = nullptr;
    bool listening_ = false;
    int xiOpcode_ = 0;
    int fixesEventBase_ = 0;
    int xkbEventBase_ = -1;
    bool keyCodesStale_ = true;
    // For every X key code: the slot of the program's key it carries, or kNoSlot.
    std::array<signed char, 256> slotOfKeyCode_{};
    SlotBits down_ = 0;
    SlotBits pressed_ = 0;
    bool cursorChanged_ = true;
    bool watchingMotion_ = false;
    bool motion_ = false;
    int screenSaverEventBase_ = -1;
    bool screenSaverOn_ = false;
    std::function<void(bool on)> screenSaverChanged_;
};

}  // namespace qt
