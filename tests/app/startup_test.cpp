/*
 * Drives the whole program through the fake toolkit and fake system of ProgramTest. Each test sets
 * the fake pointer, the settings file or a failure flag, calls Start, and then reads the forms and
 * what the fakes recorded. The tests pin the start-up defaults, where the marker first appears,
 * the single-copy lock and bus-name checks, how settings are loaded and fixed up, and where the
 * data folder goes. Changes to system or to the settings file must come before Start, because
 * start-up reads them. program.reset ends the running copy so that another can start.
 */
#include <gtest/gtest.h>

#include "fake/fake_program.h"
#include "settings/settings_file.h"

namespace {

using fake::ProgramTest;
using platform::Key;

// With no settings file, every live value is the default and start-up writes nothing.
TEST_F(ProgramTest, StartsWithDefaultsAndWritesNothingWithoutSettingsFile) {
    system.cursor = {100, 100};
    Start();
    EXPECT_EQ(markerForm->IdleFlashDelayMs, 30000u);
    EXPECT_EQ(markerForm->ShowKey, Key::F2);
    EXPECT_EQ(markerForm->MeasureOnKey, Key::F3);
    EXPECT_EQ(markerForm->MeasureOffKey, Key::F4);
    EXPECT_TRUE(markerForm->IdleFlashOn);
    EXPECT_TRUE(markerForm->KeyFlashOn);
    EXPECT_FALSE(markerForm->MeasuringOn);
    EXPECT_EQ(mainForm->DataDir, DataDir());
    EXPECT_FALSE(DataFolderExists());

    EXPECT_EQ(App().Title, "クイルマーク");
    EXPECT_EQ(App().MainForm(), mainForm);
    EXPECT_FALSE(mainForm->Visible());
    EXPECT_FALSE(settingsDialog->Visible());
    EXPECT_FALSE(aboutBox->Visible());

    // The marker is shown, black (and so see-through) and beside the pointer, without the edge rule.
    EXPECT_TRUE(markerForm->Visible());
    EXPECT_EQ(markerForm->BackColor(), forms::clBlack);
    // The marker is 50 square and sits 10 right of and 10 below the pointer, so a pointer at (100,
    // 100) gives a marker at (110, 110).
    EXPECT_EQ(markerForm->Bounds(), (forms::Rect{110, 110, 50, 50}));
    // Heard counts what the fake toolkit recorded under a name for a form; here the window region
    // is set exactly once, at creation.
    EXPECT_EQ(kit.Heard(markerForm, "Region"), 1);
    EXPECT_FALSE(markerForm->LblDistance.Visible());
    EXPECT_EQ(markerForm->LblDistance.Caption(), "0");
    EXPECT_TRUE(kit.boxes.empty());
    EXPECT_EQ(kit.textMeasurements, 0) << "no text in sight, no font needed";

    // A second of running, long enough for polls, still creates no data folder.
    RunFor(1000);
    EXPECT_FALSE(DataFolderExists());
}

TEST_F(ProgramTest, MarkerIsPlacedWithoutEdgeRuleAtCreation) {
    system.cursor = {1915, 1075};
    Start();
    // Near the far corner the same offset of 10 is applied unchanged: (1915, 1075) gives (1925,
    // 1085), and nothing moves the marker back.
    EXPECT_EQ(markerForm->Bounds(), (forms::Rect{1925, 1085, 50, 50}));
}

// The pointer cannot be read while the secure desktop has the input. The marker is still set up and
// shown, at the primary screen's corner, and the first poll that reads the pointer takes over.
TEST_F(ProgramTest, UnreadablePointerAtCreationStillShowsTheMarkerAndThePollPlacesIt) {
    system.cursorReadFails = true;
    Start();
    EXPECT_TRUE(markerForm->Visible());
    // With no pointer to read, the marker lands 10 in from the primary screen's corner at (0, 0),
    // as it would beside a pointer there.
    EXPECT_EQ(markerForm->Bounds(), (forms::Rect{10, 10, 50, 50}));
    EXPECT_EQ(markerForm->BackColor(), forms::clBlack);
    EXPECT_EQ(kit.Heard(markerForm, "Region"), 1);

    system.cursorReadFails = false;
    system.cursor = {300, 300};
    // 30 200 ms passes the default idle delay of 30 000 ms, so by now the poll has found the
    // pointer readable again, moved the marker beside (300, 300) and started the flash.
    RunFor(30'200);
    EXPECT_TRUE(markerForm->Flashing());
    EXPECT_EQ(markerForm->Bounds(), (forms::Rect{310, 310, 50, 50}));
}

TEST_F(ProgramTest, SecondCopyShowsNoticeAndTouchesNothing) {
    Start();
    fake::FakeToolkit secondKit{system};
    Program second(secondKit, system);
    // Start returns false for the second copy, which shows only the notice box and adds no tray
    // icon.
    EXPECT_FALSE(second.Start());
    ASSERT_EQ(secondKit.boxes.size(), 1u);
    EXPECT_EQ(secondKit.boxes[0].kind, "notice");
    EXPECT_EQ(secondKit.boxes[0].title, "クイルマーク");
    EXPECT_EQ(secondKit.boxes[0].text,
              "「クイルマーク」は既に起動しています。\rタスクトレイのアイコンを右クリックすれば\r"
              "メニューを表示できます。");
    EXPECT_EQ(secondKit.trayIconAdds, 0);
    // Running the whole program as a second copy also ends at once with exit code 0.
    EXPECT_EQ(RunQuillmark(secondKit, system), 0);
    EXPECT_NE(mainForm, nullptr);  // the running copy is unaffected
    EXPECT_FALSE(DataFolderExists());
}

// Being the one copy takes the bus name too (Plasma's Wayland session): held by another program, the
// start says so and ends, keeping neither the lock nor anything else, and a later start may run.
TEST_F(ProgramTest, ANameHeldByAnotherProgramEndsTheStartWithItsOwnNotice) {
    system.nameHeldByAnotherProgram = true;
    // With the bus name taken, the run ends with exit code 0 after a single notice that names the
    // bus name.
    EXPECT_EQ(RunQuillmark(kit, system), 0);
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].kind, "notice");
    EXPECT_EQ(kit.boxes[0].title, "クイルマーク");
    EXPECT_NE(kit.boxes[0].text.find("org.example.quillmark"), std::string::npos) << kit.boxes[0].text;
    EXPECT_EQ(kit.trayIconAdds, 0);
    EXPECT_FALSE(DataFolderExists());

    system.nameHeldByAnotherProgram = false;
    Program next(kit, system);
    // A new Program starts once the name is free, so the failed start did not keep the single-copy
    // lock.
    EXPECT_TRUE(next.Start());
}

TEST_F(ProgramTest, LockIsFreedWhenTheRunningCopyEnds) {
    Start();
    // Destroying the running Program releases the lock, so the next Start succeeds.
    program.reset();
    Program next(kit, system);
    EXPECT_TRUE(next.Start());
}

TEST_F(ProgramTest, EndingFromTheMenuRemovesTheIconAndReturnsZero) {
    Start();
    EXPECT_TRUE(kit.trayIconShown);
    Do([] { mainForm->MenuEndClick(); });
    // Choosing End only marks the application terminated; the tray icon is removed when the
    // Program is destroyed.
    EXPECT_TRUE(App().Terminated());
    program.reset();
    EXPECT_FALSE(kit.trayIconShown);
}

// One settings file and the live values Start must produce from it; an empty optional key means
// the marker has no key for that role.
struct LoadCase {
    const char* name;
    const char* file;
    std::uint32_t time;
    std::optional<platform::Key> showKey, onKey, offKey;
    bool timeOn, keyOn, measuring;
    const char* fileAfterLoad;  // nullptr: unchanged
};

TEST_F(ProgramTest, LoadsLiveSettingsWithKeyFixUps) {
    // Times are stored in seconds and held in milliseconds without clamping: 5 becomes 5000, and
    // -5 becomes -5000, which wraps in 32 bits to 0xFFFFEC78. In the last case, Key=2 makes F3 the
    // show key, and the on key ends as F2 with ONKey=1 added, although OFFKey=1 already makes F2
    // the off key.
    const LoadCase cases[] = {
        {"only measuring", "[UseMoveLength]\r\nEnable=1\r\n", 30000, Key::F2, Key::F3, Key::F4, true, true,
         true, nullptr},
        {"zero time", "[TimeTenmetu]\r\nTime=0\r\n", 0, Key::F2, Key::F3, Key::F4, true, true, false,
         nullptr},
        {"unclamped time", "[TimeTenmetu]\r\nTime=5\r\n", 5000, Key::F2, Key::F3, Key::F4, true, true, false,
         nullptr},
        {"negative time", "[TimeTenmetu]\r\nTime=-5\r\n", 0xFFFFEC78u, Key::F2, Key::F3, Key::F4, true, true,
         false, nullptr},
        {"hex and blanks", "[timetenmetu]\r\ntime= 0x1E \r\nenable=2\r\n", 30000, Key::F2, Key::F3, Key::F4,
         true, true, false, nullptr},
        {"bad numbers", "[TimeTenmetu]\r\nTime=45s\r\nEnable=true\r\n[KeyTenmetu]\r\nEnable=0\r\n", 30000,
         Key::F2, Key::F3, Key::F4, true, false, false, nullptr},
        {"key out of range", "[KeyTenmetu]\r\nKey=12\r\n[GetLength]\r\nONKey=-1\r\n", 30000, std::nullopt,
         std::nullopt, Key::F4, true, true, false, nullptr},
        {"on key fix-up", "[KeyTenmetu]\r\nKey=2\r\n[GetLength]\r\nONKey=4\r\n", 30000, Key::F3, Key::F2,
         Key::F4, true, true, false, "[KeyTenmetu]\r\nKey=2\r\n[GetLength]\r\nONKey=1\r\n"},
        {"off key fix-up", "[KeyTenmetu]\r\nKey=3\r\n[GetLength]\r\nOFFKey=6\r\n", 30000, Key::F4, Key::F3,
         Key::F2, true, true, false, "[KeyTenmetu]\r\nKey=3\r\n[GetLength]\r\nOFFKey=1\r\n"},
        {"on and off both F2", "[KeyTenmetu]\r\nKey=2\r\n[GetLength]\r\nOFFKey=1\r\n", 30000, Key::F3,
         Key::F2, Key::F2, true, true, false,
         "[KeyTenmetu]\r\nKey=2\r\n[GetLength]\r\nOFFKey=1\r\nONKey=1\r\n"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(c.file);
        Start();
        EXPECT_EQ(markerForm->IdleFlashDelayMs, c.time);
        EXPECT_EQ(markerForm->ShowKey, c.showKey);
        EXPECT_EQ(markerForm->MeasureOnKey, c.onKey);
        EXPECT_EQ(markerForm->MeasureOffKey, c.offKey);
        EXPECT_EQ(markerForm->IdleFlashOn, c.timeOn);
        EXPECT_EQ(markerForm->KeyFlashOn, c.keyOn);
        EXPECT_EQ(markerForm->MeasuringOn, c.measuring);
        EXPECT_EQ(markerForm->LblDistance.Visible(), c.measuring);
        // The file is compared byte for byte, so a load that needs no fix-up must leave it exactly
        // as written.
        EXPECT_EQ(ReadSettings(), std::string(c.fileAfterLoad ? c.fileAfterLoad : c.file));
        // Ending the copy frees the lock before the next case calls Start.
        program.reset();
    }
}

TEST_F(ProgramTest, RefusedFixUpWriteKeepsValuesInHandAndStartsThePoll) {
    WriteSettings("[KeyTenmetu]\r\nKey=2\r\n[GetLength]\r\nONKey=4\r\n[UseMoveLength]\r\nEnable=1\r\n");
    // The fix-up still changes the values in memory, making the on key F2, while the refused write
    // leaves the file untouched and start-up completes.
    MakeSettingsReadOnly();
    Start();
    EXPECT_EQ(markerForm->MeasureOnKey, Key::F2);
    EXPECT_TRUE(markerForm->MeasuringOn);
    EXPECT_TRUE(markerForm->Visible());
    EXPECT_EQ(ReadSettings(),
              "[KeyTenmetu]\r\nKey=2\r\n[GetLength]\r\nONKey=4\r\n[UseMoveLength]\r\nEnable=1\r\n");
    // keyReads counts key-state reads by the fake system, so a rise over 200 ms shows the poll was
    // started.
    const int readsBefore = system.keyReads;
    RunFor(200);
    EXPECT_GT(system.keyReads, readsBefore);  // the poll runs
}

TEST_F(ProgramTest, DataFolderFallsBackWhenDocumentsCannotBeResolved) {
    // Without a documents folder, the data folder goes under the fixture's temp folder; when the
    // profile folder is also gone, it goes beside the executable.
    system.folders.erase(platform::Folder::Documents);
    Start();
    EXPECT_EQ(mainForm->DataDir, temp.Path().string() + "\\ユウナギ堂\\QuillmarkData");
    program.reset();

    system.folders.erase(platform::Folder::Profile);
    system.exeName = "C:\\ツール\\ソフト\\quillmark.exe";
    Start();
    EXPECT_EQ(mainForm->DataDir, "C:\\ツール\\ソフト\\ユウナギ堂\\QuillmarkData");
}

TEST_F(ProgramTest, ErrorsInHandlersAreDroppedSilentlyAndTheProgramGoesOn) {
    Start();
    // An exception thrown inside an event handler shows no box and does not terminate the
    // application.
    Do([this] { App().HandleEvent([] { throw std::runtime_error("boom"); }); });
    EXPECT_TRUE(kit.boxes.empty());
    EXPECT_FALSE(App().Terminated());
}

}  // namespace
