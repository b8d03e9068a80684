/*
 * Exercises the menu item that registers and removes the program's shortcut in the Start-up
 * folder, under the fixture's default backslash path rules. Each test seeds the Start-up folder
 * with shortcuts or plain files and starts the program. It then reads the item's caption and
 * StartUpLinkPath to see what the start-up scan found. Clicking the item then registers or removes
 * the shortcut. Each failure shows one message box and leaves the caption as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fake/fake_program.h"

namespace {

using fake::FakeSystem;

class ShortcutTest : public fake::ProgramTest {
  protected:
    std::string StartUp() const { return system.Folder(platform::Folder::Startup); }
    std::string InStartUp(const std::string& name) const { return StartUp() + "\\" + name; }
    bool Exists(const std::string& path) const { return std::filesystem::exists(system.Native(path)); }
    void WriteLink(const std::string& name, const std::string& target) {
        // The shortcut's working folder is the target's folder, as in the shortcut the program
        // writes itself.
        system.WriteShortcut(InStartUp(name), target, system.Paths().FolderPart(target));
    }
    void WritePlainFile(const std::string& name, const std::string& content) {
        // Writes an ordinary file, not a shortcut, under whatever name is given.
        std::ofstream(system.Native(InStartUp(name)), std::ios::binary) << content;
    }
    void ClickStartUpItem() { ChooseMenuItem(mainForm->MenuStartUp); }
    std::string Caption() const { return mainForm->MenuStartUp.Caption(); }
};

constexpr const char* kRegister = "スタートアップに登録(&I)";
constexpr const char* kUnregister = "スタートアップから削除(&I)";

TEST_F(ShortcutTest, EmptyOrHiddenOnlyFolderOffersToRegister) {
    // A name that begins with a dot is hidden, so the scan passes over it.
    WritePlainFile(".desktop.ini", "hidden");
    Start();
    EXPECT_EQ(Caption(), kRegister);
    EXPECT_EQ(mainForm->StartUpLinkPath(), "");
}

TEST_F(ShortcutTest, RegisteringWritesTheLinkAndRemovingDeletesIt) {
    system.exeName = "C:\\ソフト\\クイル\\quillmark.exe";
    Start();
    ClickStartUpItem();
    const std::string link = InStartUp("クイルマーク.lnk");
    EXPECT_EQ(Caption(), kUnregister);
    EXPECT_EQ(mainForm->StartUpLinkPath(), link);
    // The target and working folder keep the non-ASCII path unchanged, and the folder ends with a
    // separator.
    EXPECT_EQ(system.ShortcutTarget(link), "C:\\ソフト\\クイル\\quillmark.exe");
    EXPECT_EQ(system.ShortcutWorkingDirectory(link), "C:\\ソフト\\クイル\\");
    EXPECT_TRUE(kit.boxes.empty());

    ClickStartUpItem();
    EXPECT_EQ(Caption(), kRegister);
    EXPECT_FALSE(Exists(link));
    EXPECT_EQ(mainForm->StartUpLinkPath(), link);  // kept after deleting
}

TEST_F(ShortcutTest, ScanFindsTheUsersOwnShortcutAlsoInOtherLetterCase) {
    WritePlainFile("notes.txt", "not a shortcut");
    // The target differs from system.exeName only in letter case, which the default rules ignore.
    WriteLink("My Pointer.lnk", "c:\\tools\\QUILLMARK\\Quillmark.EXE");
    Start();
    EXPECT_EQ(Caption(), kUnregister);
    EXPECT_EQ(mainForm->StartUpLinkPath(), InStartUp("My Pointer.lnk"));
    ClickStartUpItem();
    EXPECT_FALSE(Exists(InStartUp("My Pointer.lnk")));
    // Only the shortcut that was found is deleted; the plain file stays.
    EXPECT_TRUE(Exists(InStartUp("notes.txt")));
}

TEST_F(ShortcutTest, ShortcutToACopyElsewhereIsKeptWhenRegistering) {
    WriteLink("Other.lnk", "D:\\Backup\\quillmark.exe");
    Start();
    EXPECT_EQ(Caption(), kRegister);
    // A shortcut to another copy is remembered but does not count as registered; registering adds
    // the program's own shortcut and leaves the other one in place.
    EXPECT_EQ(mainForm->StartUpLinkPath(), InStartUp("Other.lnk"));
    ClickStartUpItem();
    EXPECT_EQ(Caption(), kUnregister);
    EXPECT_EQ(mainForm->StartUpLinkPath(), InStartUp("クイルマーク.lnk"));
    EXPECT_TRUE(Exists(InStartUp("Other.lnk")));
}

TEST_F(ShortcutTest, OnlyTheFirstOfTwoShortcutsIsRemoved) {
    WriteLink("A.lnk", system.exeName);
    WriteLink("B.lnk", system.exeName);
    Start();
    ClickStartUpItem();
    // Removal deletes only the one shortcut the scan found first; which of the two that is, is not
    // checked.
    EXPECT_EQ(Exists(InStartUp("A.lnk")) + Exists(InStartUp("B.lnk")), 1);
}

TEST_F(ShortcutTest, HiddenShortcutIsNotFound) {
    WriteLink(".Hidden.lnk", system.exeName);
    Start();
    EXPECT_EQ(Caption(), kRegister);
}

TEST_F(ShortcutTest, RegisteringReplacesAnExistingLinkOfTheSameName) {
    // A plain file under the program's shortcut name is not a registration; registering replaces
    // it with a real shortcut.
    WritePlainFile("クイルマーク.lnk", "stale");
    Start();
    EXPECT_EQ(Caption(), kRegister);
    ClickStartUpItem();
    EXPECT_EQ(Caption(), kUnregister);
    EXPECT_EQ(system.ShortcutTarget(InStartUp("クイルマーク.lnk")), system.exeName);
}

TEST_F(ShortcutTest, FailuresAreReportedAndTheCaptionStays) {
    WriteLink("クイルマーク.lnk", system.exeName);
    Start();
    // With the file gone, removal fails, so the caption still offers removal.
    std::filesystem::remove(system.Native(InStartUp("クイルマーク.lnk")));  // behind the program's back
    ClickStartUpItem();
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].title, "クイルマーク");
    EXPECT_EQ(kit.boxes[0].text, "スタートアップから削除できませんでした。");
    EXPECT_EQ(Caption(), kUnregister);
    program.reset();

    // A Start-up folder that does not exist makes registering fail.
    system.folders[platform::Folder::Startup] = temp.Path().string() + "\\missing";
    Start();
    EXPECT_EQ(Caption(), kRegister);
    // Clearing the recorded boxes makes the count cover only the click.
    kit.boxes.clear();
    ClickStartUpItem();
    ASSERT_EQ(kit.boxes.size(), 1u);
    EXPECT_EQ(kit.boxes[0].text, "スタートアップに登録できませんでした。");
    EXPECT_EQ(Caption(), kRegister);
}

TEST_F(ShortcutTest, UnresolvedStartUpFolderOffersToRegister) {
    // With the Start-up folder unresolved, the scan finds nothing and registering reports a
    // failure.
    system.folders.erase(platform::Folder::Startup);
    Start();
    EXPECT_EQ(Caption(), kRegister);
    ClickStartUpItem();
    EXPECT_EQ(kit.boxes.back().text, "スタートアップに登録できませんでした。");
}

}  // namespace
