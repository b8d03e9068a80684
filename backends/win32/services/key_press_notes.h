#pragma once

#include "platform/platform.h"

namespace win32 {

// What raw keyboard input tells of the program's keys: the first key-down after a key was up is a
// press; its auto-repeat is none. A release that never arrives (it went to an elevated window, whose
// input raw input does not report) would leave the key held for good, and no later tap of it would
// count: so at each poll, a key noted as held that the key state finds up is taken as released. While
// another desktop has the input (a UAC prompt, the lock screen), the key state reads every key as up
// and says nothing: a key held through that keeps being held, and its auto-repeat afterwards is no
// new press.
class KeyPressNotes {
  public:
    void Down(platform::Key key) {
        if (!held_.Contains(key)) pressed_.Add(key);
        held_.Add(key);
    }
    void Up(platform::Key key) { held_.Remove(key); }
    // `isDown(key)` reads the key's state now; `stateReadable()` says whether that state means anything
    // now (asked only when a held key reads up).
    template <typename IsDown, typename StateReadable>
    void ForgetLostReleases(IsDown isDown, StateReadable stateReadable) {
        platform::KeySet readUp;
        ForEachKey([&](platform::Key key) {
            if (held_.Contains(key) && !isDown(key)) readUp.Add(key);
        });
        if (readUp == platform::KeySet{} || !stateReadable()) return;
        ForEachKey([&](platform::Key key) {
            if (readUp.Contains(key)) held_.Remove(key);
        });
    }
    // The presses since the previous call; the next call starts empty.
    platform::KeySet Take() {
        const platform::KeySet taken = pressed_;
        pressed_ = {};
        return taken;
    }
    bool PressWaiting() const { return !(pressed_ == platform::KeySet{}); }

  private:
    template <typename Visit>
    static void ForEachKey(Visit visit) {
        for (int i = 0; i <= static_cast<int>(platform::Key::Escape); ++i)
            visit(static_cast<platform::Key>(i));
    }

    platform::KeySet pressed_;
    platform::KeySet held_;
};

}  // namespace win32
