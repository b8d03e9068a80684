/*
 * Checks how the language of the program's texts is chosen, and where the language must make no
 * difference. The fixture's system.languages sets what the system reports, and a [Language] Name
 * entry in Settei.ini takes precedence over it. Menu captions are read from the tray popup the
 * fake toolkit records. The start-up shortcut's name and the Settei.ini sections stay the same in
 * every language, so a run in one language finds what a run in another wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fake/fake_program.h"

namespace {

class LanguageTest : public fake::ProgramTest {
  protected:
    std::vector<std::string> MenuCaptions() {
        // A right-click opens the tray menu; the captions come from the last popup the toolkit
        // recorded, with separators as "-".
        mainForm->TrayIcon.UserEvent(forms::TrayEvent::RightUp);
        std::vector<std::string> captions;
        for (const auto& item : kit.lastPopupItems) captions.push_back(item.caption);
        return captions;
    }
    std::string StartUpLink(const std::string& name) const {
        // Joins with a backslash, the separator under the fixture's default path rules.
        return system.Folder(platform::Folder::Startup) + "\\" + name;
    }
};

TEST_F(LanguageTest, AnEnglishSystemSeesEveryTextInEnglish) {
    system.languages = {"en-US"};
    Start();
    // The 30 seconds and F2 in the captions are the defaults used when no Settei.ini exists.
    const std::vector<std::string> expected = {"Add to Start&up",
                                               "&Settings...",
                                               "-",
                                               "Show the pointer af&ter the mouse rests for 30 seconds",
                                               "Show the pointer with the F2 &key",
                                               "&Measure the distance moved",
                                               "-",
                                               "E&xit",
                                               "-",
                                               "&About Quillmark"};
    EXPECT_EQ(MenuCaptions(), expected);
    EXPECT_EQ(mainForm->TrayIcon.Tip(), "Quillmark");
    EXPECT_EQ(App().Title, "Quillmark");

    // A left click on the tray icon opens the settings dialog.
    Do([] { mainForm->TrayIcon.UserEvent(forms::TrayEvent::LeftUp); });
    EXPECT_EQ(settingsDialog->Caption(), "Quillmark Settings");
    EXPECT_EQ(settingsDialog->LblIdleTime.Caption(), "30 seconds");
    EXPECT_EQ(settingsDialog->LblIdleTimePrompt.Caption(), "Show the pointer after the mouse rests for: ");
    EXPECT_EQ(settingsDialog->RadioGroupShowKey.Caption(), "Key that shows the pointer");
    EXPECT_EQ(settingsDialog->RadioGroupMeasureOnKey.Caption(), "Key that starts measuring the distance");
    EXPECT_EQ(settingsDialog->RadioGroupMeasureOffKey.Caption(), "Key that stops measuring the distance");
    EXPECT_EQ(settingsDialog->BtnOK.Caption(), "OK");
    EXPECT_EQ(settingsDialog->BtnCancel.Caption(), "Cancel");
    Do([] { settingsDialog->TrackBarIdleTime.UserScrolled(90); });
    // 90 seconds is shown in minutes and seconds, with a singular "minute".
    EXPECT_EQ(settingsDialog->LblIdleTime.Caption(), "1 minute 30 seconds");

    // The queued Yes answers the save question, so the change is stored and the menu caption
    // follows it.
    kit.answers.push_back(true);
    Do([] { settingsDialog->UserClose(); });
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].title, "Confirm");
    EXPECT_EQ(kit.boxes[0].text, "The settings have changed. Save them?");
    EXPECT_EQ(kit.boxes[0].buttons.yes, "&Yes");
    EXPECT_EQ(kit.boxes[0].buttons.no, "&No");
    EXPECT_EQ(mainForm->MenuIdleFlash.Caption(),
              "Show the pointer af&ter the mouse rests for 1 minute 30 seconds");

    EXPECT_EQ(aboutBox->Caption(), "About Quillmark");
    EXPECT_EQ(aboutBox->LblProductName.Caption(), "Quillmark");

    fake::FakeToolkit secondKit{system};
    // A second Program on the same fake system finds the first still running and refuses to start,
    // with its message in English as well; each \r starts a new line.
    Program second(secondKit, system);
    EXPECT_FALSE(second.Start());
    ASSERT_EQ(secondKit.boxes.size(), 1u);
    EXPECT_EQ(secondKit.boxes[0].title, "Quillmark");
    EXPECT_EQ(
        secondKit.boxes[0].text,
        "Quillmark is already running.\rRight-click its icon in the notification area\rto open the menu.");
}

TEST_F(LanguageTest, TheShortcutAndTheSettingsFileAreTheSameInEveryLanguage) {
    system.languages = {"en-GB"};
    Start();
    ChooseMenuItem(mainForm->MenuStartUp);
    // The shortcut keeps its Japanese file name under an English system.
    EXPECT_EQ(mainForm->StartUpLinkPath(), StartUpLink("クイルマーク.lnk"));
    EXPECT_EQ(mainForm->MenuStartUp.Caption(), "Remove from Start&up");
    ChooseMenuItem(mainForm->MenuIdleFlash);
    // Only the changed key is written, under the same section name as in every language.
    EXPECT_EQ(ReadSettings(), "[TimeTenmetu]\r\nEnable=0\r\n");
    program.reset();

    // The shortcut an English run wrote is found by a Japanese run, and the other way round.
    system.languages = {"ja-JP"};
    Start();
    EXPECT_EQ(mainForm->MenuStartUp.Caption(), "スタートアップから削除(&I)");
    // The unchecked item shows that the Enable=0 written by the English run was read back.
    EXPECT_FALSE(mainForm->MenuIdleFlash.Checked());
}

TEST_F(LanguageTest, SetteiIniOverridesTheSystemsLanguageAndIsOnlyRead) {
    // Key=4 is index 4, which is F5, as the English caption shows.
    const std::string stored = "[Language]\r\nName=en\r\n[KeyTenmetu]\r\nKey=4\r\n";
    WriteSettings(stored);
    system.languages = {"ja-JP"};
    Start();
    EXPECT_EQ(mainForm->MenuKeyFlash.Caption(), "Show the pointer with the F5 &key");
    // Reading the language leaves the file unchanged, byte for byte.
    EXPECT_EQ(ReadSettings(), stored);
    // A later write keeps the entry, as an earlier version's writes do.
    ChooseMenuItem(mainForm->MenuMeasureDistance);
    EXPECT_EQ(ReadSettings(), stored + "\r\n[UseMoveLength]\r\nEnable=1\r\n");
    program.reset();

    WriteSettings("[Language]\r\nName=ja\r\n");
    system.languages = {"en-US"};
    Start();
    EXPECT_EQ(mainForm->MenuAbout.Caption(), "バージョン情報(&V)");
    program.reset();

    // A language the catalogue lacks leaves the system's.
    WriteSettings("[Language]\r\nName=fr\r\n");
    // system.languages is still en-US from the run before, so the captions are English.
    Start();
    EXPECT_EQ(mainForm->MenuAbout.Caption(), "&About Quillmark");
}

}  // namespace
