// The keys the program tells the system it acts on: a compositor that hands a program keys only by
// taking them from every other program takes these, so Esc must be among them only while measuring.
#include <gtest/gtest.h>

#include <initializer_list>

#include "fake/fake_program.h"

namespace {

using platform::Key;

platform::KeySet Keys(std::initializer_list<Key> keys) {
    platform::KeySet set;
    for (Key key : keys) set.Add(key);
    return set;
}

class KeysInUseTest : public fake::ProgramTest {
  protected:
    std::uint32_t pollTick = 1000;
    void NextPoll() { PollAt(pollTick += 100); }
};

TEST_F(KeysInUseTest, TheSettingsKeysAndEscapeOnlyWhileMeasuring) {
    system.now = pollTick;
    Start();  // no settings file: F2 shows, F3 and F4 switch measuring
    NextPoll();
    EXPECT_EQ(system.keysInUse, Keys({Key::F2, Key::F3, Key::F4}));

    system.Tap(Key::F3);
    NextPoll();
    ASSERT_TRUE(markerForm->MeasuringOn);
    NextPoll();
    EXPECT_EQ(system.keysInUse, Keys({Key::F2, Key::F3, Key::F4, Key::Escape}));

    system.Tap(Key::F4);
    NextPoll();
    NextPoll();
    EXPECT_FALSE(markerForm->MeasuringOn);
    EXPECT_EQ(system.keysInUse, Keys({Key::F2, Key::F3, Key::F4}));
}

TEST_F(KeysInUseTest, TheShowKeyOnlyWhileTheKeyFlashIsOnAndChosenKeysAtTheNextPoll) {
    system.now = pollTick;
    WriteSettings("[KeyTenmetu]\r\nEnable=0\r\nKey=7\r\n[GetLength]\r\nONKey=10\r\nOFFKey=11\r\n");
    Start();
    NextPoll();
    EXPECT_EQ(system.keysInUse, Keys({Key::F11, Key::F12}));

    ChooseMenuItem(mainForm->MenuKeyFlash);  // the key flash on
    NextPoll();
    EXPECT_EQ(system.keysInUse, Keys({Key::F8, Key::F11, Key::F12}));
}

}  // namespace
