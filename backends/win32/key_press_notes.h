#pragma once

#include "platform/platform.h"

namespace win32 {

// What raw keyboard input tells of the program's keys: the first key-down after a key was up is a
// press; its auto-repeat is none. A release that never arrives (it went to an elevated window, whose
// input raw input does not report) would leave the key held for good, and no later tap of it would
// count: so at each poll, a key noted as held that the key state finds up is taken as released.
class KeyPressNotes {
  public:
    void Down(platform::Key key) {
        if (!held_.Contains(key)) pressed_.Add(key);
        held_.Add(key);
    }
    void Up(platform::Key key) { held_.Remove(key); }
    // `isDown(key)` reads the key's state now.
    template <typename IsDown>
    void ForgetLostReleases(IsDown isDown) {
        for (int i = 0; i <= static_cast<int>(platform::Key::Escape); ++i) {
            const auto key = static_cast<platform::Key>(i);
            if (held_.Contains(key) && !isDown(key)) held_.Remove(key);
        }
    }
    // The presses since the previous call; the next call starts empty.
    platform::KeySet Take() {
        const platform::KeySet taken = pressed_;
        pressed_ = {};
        return taken;
    }
    bool PressWaiting() const { return !(pressed_ == platform::KeySet{}); }

  private:
    platform::KeySet pressed_;
    platform::KeySet held_;
};

}  // namespace win32
