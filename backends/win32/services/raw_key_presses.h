#pragma once

#include <windows.h>

#include "backends/win32/services/key_press_notes.h"
#include "backends/win32/base/peer_window.h"
#include "platform/platform.h"

namespace win32 {

// Presses of F1..F12 and Esc from raw keyboard input, whichever program has the focus
// (RIDEV_INPUTSINK on a message-only window of the calling thread; the thread's message loop
// delivers the input, and its arrival wakes a waiting loop). Only the first key-down of each press is
// noted; auto-repeat is not a new press. On request also raw mouse input, only to note that the
// pointer moved. Nothing else is kept, and nothing is written anywhere. No hook and no hot key: other
// programs still get every key.
class RawKeyPresses {
  public:
    // Throws when the window cannot be made; a refused registration leaves it seeing no presses.
    explicit RawKeyPresses(HINSTANCE instance);
    ~RawKeyPresses();
    RawKeyPresses(const RawKeyPresses&) = delete;
    RawKeyPresses& operator=(const RawKeyPresses&) = delete;

    // Whether the system took the keyboard registration: without it no press is seen.
    bool Registered() const { return registered_; }
    // The presses since the previous call; the next call starts empty. A key whose release never
    // came is taken as released when the key state finds it up (see KeyPressNotes).
    platform::KeySet Take();
    // Raw mouse input on or off; each move then wakes the thread's message loop.
    void WatchMotion(bool on);
    // Whether the pointer moved since the previous call while watched.
    bool TakeMotion();
    // Whether a press or motion came that the next Take or TakeMotion reports.
    bool Waiting() const { return keys_.PressWaiting() || motion_; }

    static constexpr const wchar_t* kClassName = L"QuillmarkRawKeys";
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    OwnWindow& Window() { return window_; }

  private:
    void Note(HRAWINPUT input);

    RegisteredClass class_;
    OwnWindow window_;
    bool registered_ = false;
    bool watchingMotion_ = false;
    bool motion_ = false;
    KeyPressNotes keys_;
};

}  // namespace win32
