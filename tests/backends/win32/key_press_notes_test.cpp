// The Windows backend's notes of raw key input: which key-downs are presses, a release that never
// arrived, and a key held while another desktop had the input.
#include "backends/win32/services/key_press_notes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using platform::Key;

struct Step {
    // Poll: the key state reads as `downAtPolls` says. SecureDesktopPoll: a poll while a UAC prompt or
    // the lock screen has the input: every key reads up, and the input desktop cannot be opened.
    enum Kind { Down, Up, Poll, SecureDesktopPoll } kind;
    Key key = Key::F2;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::set<Key> downAtPolls;  // what the key state says at each Poll
    int pressesOfF2;            // over every poll
};

int PressesOfF2(const Case& c) {
    win32::KeyPressNotes notes;
    int presses = 0;
    for (const Step& step : c.steps) {
        switch (step.kind) {
            case Step::Down:
                notes.Down(step.key);
                break;
            case Step::Up:
                notes.Up(step.key);
                break;
            case Step::Poll:
                notes.ForgetLostReleases([&c](Key key) { return c.downAtPolls.count(key) != 0; },
                                         [] { return true; });
                presses += notes.Take().Contains(Key::F2) ? 1 : 0;
                break;
            case Step::SecureDesktopPoll:
                notes.ForgetLostReleases([](Key) { return false; }, [] { return false; });
                presses += notes.Take().Contains(Key::F2) ? 1 : 0;
                break;
        }
    }
    return presses;
}

TEST(KeyPressNotes, AKeyDownIsAPressOnlyAfterTheKeyWasUp) {
    const Case cases[] = {
        {"a tap", {{Step::Down}, {Step::Up}, {Step::Poll}}, {}, 1},
        {"auto-repeat of a held key is no new press",
         {{Step::Down}, {Step::Poll}, {Step::Down}, {Step::Down}, {Step::Poll}},
         {Key::F2},
         1},
        {"a second tap after a release",
         {{Step::Down}, {Step::Up}, {Step::Poll}, {Step::Down}, {Step::Up}, {Step::Poll}},
         {},
         2},
        {"a release that went to an elevated window is found at the next poll: the next tap counts",
         {{Step::Down}, {Step::Poll}, {Step::Down}, {Step::Up}, {Step::Poll}},
         {},
         2},
        {"another key's lost release leaves this one alone",
         {{Step::Down, Key::F3}, {Step::Down}, {Step::Poll}, {Step::Down}, {Step::Poll}},
         {Key::F2},
         1},
        {"held through a UAC prompt: the auto-repeat after it is no new press",
         {{Step::Down},
          {Step::Poll},
          {Step::SecureDesktopPoll},
          {Step::SecureDesktopPoll},
          {Step::Down},
          {Step::Down},
          {Step::Poll},
          {Step::Up},
          {Step::Poll}},
         {Key::F2},
         1},
        {"released during a UAC prompt: found up once it has gone, the next tap counts",
         {{Step::Down}, {Step::SecureDesktopPoll}, {Step::Poll}, {Step::Down}, {Step::Up}, {Step::Poll}},
         {},
         2},
    };
    for (const Case& c : cases) EXPECT_EQ(PressesOfF2(c), c.pressesOfF2) << c.name;
}

TEST(KeyPressNotes, TheDesktopIsAskedOnlyWhenAHeldKeyReadsUp) {
    win32::KeyPressNotes notes;
    int asked = 0;
    const auto readable = [&asked] {
        ++asked;
        return true;
    };
    notes.ForgetLostReleases([](Key) { return false; }, readable);
    notes.Down(Key::F2);
    notes.ForgetLostReleases([](Key key) { return key == Key::F2; }, readable);
    EXPECT_EQ(asked, 0) << "nothing held reads up";
    notes.ForgetLostReleases([](Key) { return false; }, readable);
    EXPECT_EQ(asked, 1);
}

}  // namespace
