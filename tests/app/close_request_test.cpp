#include <gtest/gtest.h>

#include <functional>

#include "fake/fake_program.h"

namespace {

using fake::ProgramTest;

// Another program (the installer, the uninstaller) ends a running copy by closing its hidden main
// window; the window system reports that to the main form as a close, as for a title-bar button.
struct CloseCase {
    const char* name;
    std::function<void()> before;  // what the user has open when the request arrives
    bool settingsWritten;          // by the actions before, not by the ending
};

TEST_F(ProgramTest, ACloseRequestToTheMainFormEndsTheProgramAsTheEndCommandDoes) {
    const CloseCase cases[] = {
        {"nothing open", [] {}, false},
        {"settings dialog with an unsaved change",
         [] {
             Form1->MenuSetteiClick();
             Form4->TrackBar1.UserScrolled(100);
         },
         false},
        {"About box and measuring on",
         [] {
             Form1->MenuAboutClick();
             Form1->MenuMoveLengthClick();
         },
         true},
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
            freshKit.Post(c.before);
            freshKit.Post([] { Form1->UserClose(); });
            running.Run();  // returns only once the loop has ended and the forms are gone
            EXPECT_TRUE(running.App().Terminated());
        }
        EXPECT_EQ(freshKit.trayIconAdds, 1);
        EXPECT_FALSE(freshKit.trayIconShown);
        EXPECT_TRUE(freshKit.boxes.empty());
        EXPECT_EQ(std::filesystem::exists(settings), c.settingsWritten);
    }
}

}  // namespace
