#pragma once

#include <array>
#include <cstdint>

struct _XDisplay;
union _XEvent;

namespace qt {

// Listens on a connection of its own to what the X server reports about input, so that a poll needs
// to ask little: raw key presses and releases from every device (XInput 2; seen whichever program has
// the focus, also during another program's grab), changes of the pointer's image (XFixes) and, on
// request, raw pointer motion.
// Keys are numbered 0..11 for F1..F12 and 12 for Esc.
class X11Events {
  public:
    static constexpr int kKeyCount = 13;
    using KeyBits = std::uint16_t;

    X11Events();
    ~X11Events();
    X11Events(const X11Events&) = delete;
    X11Events& operator=(const X11Events&) = delete;

    // False when the connection or XInput 2.1 is missing; the caller then asks the server each time.
    bool Listening() const { return listening_; }
    // The connection's file descriptor: readable when events wait.
    int Fd() const;
    // Takes in every event that has arrived.
    void Drain();

    // The two below answer from what was taken in: the event loop drains the connection as soon as
    // it is readable, and TakePresses, at the start of each poll, once more.
    // Whether the key is down, by the presses and releases seen since the start.
    bool KeyDown(int key);
    // The keys pressed since the last call (a held key's auto-repeat adds nothing); empties the set.
    KeyBits TakePresses();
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

  private:
    void Handle(::_XEvent& event);
    void SelectRawEvents(bool motion);
    int KeyOf(int keyCode) const;

    _XDisplay* display_ = nullptr;
    bool listening_ = false;
    int xiOpcode_ = 0;
    int fixesEventBase_ = 0;
    std::array<int, kKeyCount> keyCodes_{};
    KeyBits down_ = 0;
    KeyBits pressed_ = 0;
    bool cursorChanged_ = true;
    bool watchingMotion_ = false;
    bool motion_ = false;
};

}  // namespace qt
