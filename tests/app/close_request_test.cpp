#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fake/fake_program.h"

namespace {

using fake::ProgramTest;

void CloseFromOutside() {
    mainForm->UserClose();
}

// The dialog with an unsaved edit that makes two keys equal: OK then shows the duplicate-key message.
void OpenDialogWithEqualKeys() {
    mainForm->MenuSettingsClick();
    settingsDialog->TrackBarIdleTime.UserScrolled(100);
    settingsDialog->RadioGroupMeasureOnKey.UserSelected(settingsDialog->RadioGroupShowKey.ItemIndex());
}

// Another program (the installer, the uninstaller) or the end of the session ends a running copy by
// closing its hidden main window; the window system reports that to the main form as a close. It ends
// the program whatever is open: a box is closed as No, a menu chooses nothing, and nothing unsaved is
// written.
struct CloseCase {
    const char* name;
    // What the user has open when the request arrives; the request may come while a box is open.
    std::function<void(fake::FakeToolkit& toolkit)> before;
    bool settingsWritten;  // by the actions before, not by the ending
    int boxesAnswered;     // by the user, before the request came
    int boxesEnded;        // closed by the ending, unanswered
};

TEST_F(ProgramTest, ACloseRequestToTheMainFormEndsTheProgramWhateverIsOpen) {
    const CloseCase cases[] = {
        {"nothing open", [](fake::FakeToolkit&) {}, false, 0, 0},
        {"settings dialog with an unsaved change",
         [](fake::FakeToolkit&) {
             mainForm->MenuSettingsClick();
             settingsDialog->TrackBarIdleTime.UserScrolled(100);
         },
         false, 0, 0},
        {"About box and measuring on",
         [](fake::FakeToolkit&) {
             mainForm->MenuAboutClick();
             mainForm->MenuMeasureDistanceClick();
         },
         true, 0, 0},
        {"the duplicate-key message",
         [](fake::FakeToolkit& toolkit) {
             OpenDialogWithEqualKeys();
             toolkit.whileNextBoxOpen = CloseFromOutside;
             settingsDialog->BtnOK.UserClick();
         },
         false, 0, 1},
        {"the close question, which the user would answer Yes",
         [](fake::FakeToolkit& toolkit) {
             mainForm->MenuSettingsClick();
             settingsDialog->TrackBarIdleTime.UserScrolled(100);
             toolkit.answers.push_back(true);
             toolkit.whileNextBoxOpen = CloseFromOutside;
             settingsDialog->UserClose();
         },
         false, 0, 1},
        {"the duplicate-key message after Yes to the close question",
         [](fake::FakeToolkit& toolkit) {
             OpenDialogWithEqualKeys();
             toolkit.answers.push_back(true);
             toolkit.whileNextBoxOpen = [&toolkit] { toolkit.whileNextBoxOpen = CloseFromOutside; };
             settingsDialog->UserClose();
         },
         false, 1, 1},
        {"the tray menu, on the item that would start measuring",
         [](fake::FakeToolkit& toolkit) {
             auto& items = mainForm->TrayMenu.Items();
             const int measuring = static_cast<int>(
                 std::find(items.begin(), items.end(), &mainForm->MenuMeasureDistance) - items.begin());
             toolkit.choosePopupItem = [measuring] {
                 CloseFromOutside();
                 return measuring;
             };
             mainForm->TrayIcon.UserEvent(forms::TrayEvent::RightUp);
         },
         false, 0, 0},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake::TempFolder folder;
        fake::FakeSystem freshSystem{folder.Path(), std::make_shared<fake::LockTable>()};
        fake::FakeToolkit freshKit{freshSystem};
        const std::filesystem::path settings = freshSystem.Native(
            freshSystem.Folder(platform::Folder::Documents) + "\\ユウナギ堂\\QuillmarkData\\Settei.ini");
        {
            Program running(freshKit, freshSystem);
            ASSERT_TRUE(running.Start());
            freshKit.Post([&] { c.before(freshKit); });
            freshKit.Post(CloseFromOutside);
            running.Run();  // returns only once the loop has ended and the forms are gone
            EXPECT_TRUE(running.App().Terminated());
        }
        EXPECT_EQ(freshKit.trayIconAdds, 1);
        EXPECT_FALSE(freshKit.trayIconShown);
        const auto ended = std::count_if(freshKit.boxes.begin(), freshKit.boxes.end(),
                                         [](const fake::Box& box) { return box.endedByProgram; });
        EXPECT_EQ(ended, c.boxesEnded);
        EXPECT_EQ(static_cast<int>(freshKit.boxes.size()) - ended, c.boxesAnswered);
        EXPECT_EQ(std::filesystem::exists(settings), c.settingsWritten);
    }
}

}  // namespace
