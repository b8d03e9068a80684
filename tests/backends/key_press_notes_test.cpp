// The Windows backend's notes of raw key input: which key-downs are presses, and a release that never
// arrived.
#include "backends/win32/key_press_notes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using platform::Key;

// One input to the notes, either a key-down, a key-up or a poll. The key defaults to F2, the key
// each case checks.
struct Step {
    enum Kind { Down, Up, Poll } kind;
    Key key = Key::F2;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::set<Key> downAtPolls;  // what the key state says at each poll
    // Whether the last poll's Take reported F2 as pressed.
    bool pressedAtLastPoll;
};

TEST(KeyPressNotes, AKeyDownIsAPressOnlyAfterTheKeyWasUp) {
    // In the lost-release case, the poll finds F2 not held although no Up arrived, so the notes
    // drop it as down and the next Down counts as a new press.
    const Case cases[] = {
        {"a tap", {{Step::Down}, {Step::Up}, {Step::Poll}}, {}, true},
        {"auto-repeat of a held key is no new press",
         {{Step::Down}, {Step::Poll}, {Step::Down}, {Step::Down}, {Step::Poll}},
         {Key::F2},
         false},
        {"a second tap after a release",
         {{Step::Down}, {Step::Up}, {Step::Poll}, {Step::Down}, {Step::Up}, {Step::Poll}},
         {},
         true},
        {"a release that went to an elevated window is found at the next poll: the next tap counts",
         {{Step::Down}, {Step::Poll}, {Step::Down}, {Step::Up}, {Step::Poll}},
         {},
         true},
        {"another key's lost release leaves this one alone",
         {{Step::Down, Key::F3}, {Step::Down}, {Step::Poll}, {Step::Down}, {Step::Poll}},
         {Key::F2},
         false},
    };
    for (const Case& c : cases) {
        win32::KeyPressNotes notes;
        bool pressed = false;
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::Down:
                    notes.Down(step.key);
                    break;
                case Step::Up:
                    notes.Up(step.key);
                    break;
                case Step::Poll:
                    // The predicate answers from the case's set of keys held at every poll, so any
                    // key not in the set is seen as released.
                    notes.ForgetLostReleases([&c](Key key) { return c.downAtPolls.count(key) != 0; });
                    // Only the answer from the latest poll is kept in pressed.
                    pressed = notes.Take().Contains(Key::F2);
                    break;
            }
        }
        EXPECT_EQ(pressed, c.pressedAtLastPoll) << c.name;
    }
}

}  // namespace
