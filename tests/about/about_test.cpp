/*
 * Drives the About box through the fake program, checking its captions, colours and cursor, and
 * the message boxes the fake toolkit records. The box is opened from the main menu, its link label
 * is clicked, and the mouse is moved over it. The link tests replace system.openUrl to script what
 * the system reports, so each outcome of opening the address is seen in turn.
 */
#include <gtest/gtest.h>

#include "fake/fake_program.h"

namespace {

class AboutTest : public fake::ProgramTest {
  protected:
    void ClickLink() {
        // Clicks the label directly, without choosing the menu item, so the link is exercised
        // while the box stays hidden.
        Do([] { aboutBox->LblURL.UserClick(); });
    }
};

TEST_F(AboutTest, ShowsNameVersionAndTheProjectAddress) {
    Start();
    ChooseMenuItem(mainForm->MenuAbout);
    EXPECT_TRUE(aboutBox->Visible());
    EXPECT_EQ(aboutBox->Caption(), "クイルマークのバージョン情報");
    EXPECT_EQ(aboutBox->LblVersion.Caption(), "Ver 1.20");
    EXPECT_EQ(aboutBox->LblURL.Caption(), kProjectUrl);
    EXPECT_EQ(aboutBox->BackColor(), forms::clYellow);
    // Choosing the item while the box is already open brings it to the front, heard once by the
    // toolkit, and does not open a second box.
    ChooseMenuItem(mainForm->MenuAbout);
    EXPECT_EQ(kit.Heard(aboutBox, "Front"), 1);
    Do([] { aboutBox->UserClose(); });
    EXPECT_FALSE(aboutBox->Visible());
    // Closing the box raises no message box.
    EXPECT_TRUE(kit.boxes.empty());
}

TEST_F(AboutTest, OpeningTheAddressReportsFailuresWithTheCode) {
    Start();
    ClickLink();
    EXPECT_EQ(system.openedUrls, std::vector<std::string>{kProjectUrl});
    EXPECT_TRUE(kit.boxes.empty());
    // The system's word decides, whatever its code.
    system.openUrl = [](const std::string&) { return platform::OpenResult{true, 5}; };
    // A true result counts as success even with a nonzero code, so no box appears.
    ClickLink();
    EXPECT_TRUE(kit.boxes.empty());

    system.openUrl = [](const std::string&) { return platform::OpenResult{false, 31}; };
    ClickLink();
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].title, "クイルマーク");
    // On failure the system's code, 31 here, is appended to the message text.
    EXPECT_EQ(kit.boxes[0].text, "作者サイトへの接続に失敗しました。31");

    system.openUrl = [](const std::string&) -> platform::OpenResult { throw std::runtime_error("shell"); };
    // A throwing open call is reported like a failure, with code 0.
    ClickLink();
    ASSERT_EQ(kit.boxes.size(), 2u);
    EXPECT_EQ(kit.boxes[1].text, "作者サイトへの接続に失敗しました。0");
}

TEST_F(AboutTest, LinkTurnsRedWithTheHandAndBackOnlyOverTheBareBackground) {
    Start();
    ChooseMenuItem(mainForm->MenuAbout);
    Do([] { aboutBox->LblURL.UserMouseMove({5, 5}); });
    EXPECT_EQ(aboutBox->LblURL.ControlFont().color, forms::clRed);
    EXPECT_EQ(aboutBox->FormCursor(), forms::Cursor::HandPoint);
    // Leaving over a picture or out of the window reports no move to the form: nothing changes.
    Do([] { aboutBox->UserClose(); });
    ChooseMenuItem(mainForm->MenuAbout);
    // The red colour survives closing and reopening the box; only a move over the form's own
    // background at (2, 2) brings back blue and the default cursor.
    EXPECT_EQ(aboutBox->LblURL.ControlFont().color, forms::clRed);
    Do([] { aboutBox->UserMouseMove({2, 2}); });
    EXPECT_EQ(aboutBox->LblURL.ControlFont().color, forms::clBlue);
    EXPECT_EQ(aboutBox->FormCursor(), forms::Cursor::Default);
}

}  // namespace
