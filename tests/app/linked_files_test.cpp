/*
 * Covers files reached through symbolic links, and the POSIX path rules. The first fixture builds
 * a dotfiles folder under the temporary root and links Settei.ini and the start-up shortcut into
 * it, then checks that writes reach the end of each link while the links themselves remain links.
 * The second fixture starts the program with PathRules::Posix(). Under those rules a backslash is
 * an ordinary name character, and a shortcut's target must match the executable's path exactly,
 * letter case included.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fake/fake_program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRegister = "スタートアップに登録(&I)";
constexpr const char* kUnregister = "スタートアップから削除(&I)";

std::string ReadAll(const fs::path& path) {
    // Binary mode keeps the \r\n line ends as they are stored.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Settei.ini and the start-up shortcut kept as symbolic links into a folder of dotfiles.
class LinkedFilesTest : public fake::ProgramTest {
  protected:
    // Lies beside the fake system's folders under the same temporary root, outside the data
    // folder.
    fs::path Dotfiles() const { return temp.Path() / "dotfiles"; }
    fs::path StartUp() const { return system.Native(system.Folder(platform::Folder::Startup)); }
    std::string NamesIn(const fs::path& folder) const {
        // Joins each entry's name with a trailing semicolon; with a single entry, the order the
        // iterator gives does not matter.
        std::string names;
        for (const auto& entry : fs::directory_iterator(folder))
            names += entry.path().filename().string() + ";";
        return names;
    }
};

TEST_F(LinkedFilesTest, SettingsWriteGoesToTheEndOfALinkChainAndTheLinksStay) {
    fs::create_directories(Dotfiles() / "quillmark");
    std::ofstream(Dotfiles() / "quillmark" / "Settei.ini", std::ios::binary)
        << "[TimeTenmetu]\r\nTime=45\r\n";
    // Native turns the program's path into one the test's filesystem calls can use.
    const fs::path data = system.Native(DataDir());
    fs::create_directories(data);
    // Two links, both relative: Settei.ini -> settings-link -> ../../../dotfiles/quillmark/Settei.ini
    fs::create_symlink("../../../dotfiles/quillmark/Settei.ini", data / "settings-link");
    fs::create_symlink("settings-link", data / "Settei.ini");

    Start();
    // The Time=45 read through both links shows in the idle caption.
    EXPECT_EQ(mainForm->MenuIdleFlash.Caption(), "マウス移動停止後45秒で位置を表示する(&T)");
    ChooseMenuItem(mainForm->MenuIdleFlash);

    EXPECT_TRUE(fs::is_symlink(data / "Settei.ini"));
    EXPECT_EQ(fs::read_symlink(data / "Settei.ini"), "settings-link");
    EXPECT_TRUE(fs::is_symlink(data / "settings-link"));
    // The new key is added to the real file at the end of the chain, after the existing one.
    EXPECT_EQ(ReadAll(Dotfiles() / "quillmark" / "Settei.ini"), "[TimeTenmetu]\r\nTime=45\r\nEnable=0\r\n");
    EXPECT_EQ(NamesIn(Dotfiles() / "quillmark"), "Settei.ini;");  // no temporary file left beside it
}

TEST_F(LinkedFilesTest, RegisteringWritesThroughALinkedShortcutAndRemovingTakesOnlyTheLink) {
    fs::create_directories(Dotfiles());
    // The shortcut's content sits with the dotfiles and names another copy's path.
    system.WriteShortcut((Dotfiles() / "start.lnk").string(), "D:\\Old\\quillmark.exe", "D:\\Old\\");
    // An absolute link this time, named as the program names its own shortcut.
    fs::create_symlink(Dotfiles() / "start.lnk", StartUp() / "クイルマーク.lnk");
    const std::string link =
        system.Paths().Join(system.Folder(platform::Folder::Startup), "クイルマーク.lnk");

    Start();
    EXPECT_EQ(mainForm->MenuStartUp.Caption(), kRegister);  // found by name, but it starts another copy
    // Registering rewrites the file the link names so that it targets system.exeName, rather than
    // replacing the link.
    ChooseMenuItem(mainForm->MenuStartUp);
    EXPECT_EQ(mainForm->MenuStartUp.Caption(), kUnregister);
    EXPECT_TRUE(fs::is_symlink(StartUp() / "クイルマーク.lnk"));
    EXPECT_EQ(system.ShortcutTarget((Dotfiles() / "start.lnk").string()), system.exeName);

    // Removing takes the link out of the Start-up folder; the file it named stays with the dotfiles.
    ChooseMenuItem(mainForm->MenuStartUp);
    EXPECT_EQ(mainForm->MenuStartUp.Caption(), kRegister);
    // symlink_status looks at the link itself; exists on the plain path would follow it to the
    // dotfile, which is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(StartUp() / "クイルマーク.lnk")));
    EXPECT_EQ(system.ShortcutTarget((Dotfiles() / "start.lnk").string()), system.exeName);
    EXPECT_TRUE(kit.boxes.empty());
}

// The Linux edition's rules: "/" separates, "\" is part of a name, letter case counts.
class PosixPathsTest : public fake::ProgramTest {
  protected:
    // Hands POSIX path rules to the fixture in place of its default ones.
    PosixPathsTest() : fake::ProgramTest(platform::PathRules::Posix()) {}
    std::string StartUp() const { return system.Folder(platform::Folder::Startup); }
};

TEST_F(PosixPathsTest, BackslashIsPartOfANameAndTheDataFolderUsesSlashes) {
    // One folder whose name contains a backslash; under POSIX rules it is not a folder My holding
    // Docs.
    const std::string documents = (temp.Path() / "My\\Docs").string();
    fs::create_directories(documents);
    system.folders[platform::Folder::Documents] = documents;
    Start();
    EXPECT_EQ(mainForm->DataDir, documents + "/ユウナギ堂/QuillmarkData");
    ChooseMenuItem(mainForm->MenuKeyFlash);
    EXPECT_EQ(ReadAll(fs::path(documents) / "ユウナギ堂" / "QuillmarkData" / "Settei.ini"),
              "[KeyTenmetu]\r\nEnable=0\r\n");
    // No folder named My was created, so the backslash was never treated as a separator.
    EXPECT_FALSE(fs::exists(temp.Path() / "My"));
}

TEST_F(PosixPathsTest, ScanMatchesTheProgramsPathByteForByte) {
    const struct {
        const char* exe;
        const char* target;
        const char* caption;
    } cases[] = {
        {"/opt/quillmark/quillmark", "/opt/quillmark/quillmark", kUnregister},
        {"/opt/quillmark/quillmark", "/opt/Quillmark/quillmark", kRegister},  // another folder
        {"/opt/quillmark/quillmark", "/opt/quillmark/Quillmark", kRegister},  // another program
        {"/home/u/a\\b/quillmark", "/home/u/a\\b/quillmark", kUnregister},
        {"/home/u/a\\b/quillmark", "/home/u/a/b/quillmark", kRegister},
        {"/home/u/ソ/quillmark", "/home/u/ソ/quillmark", kUnregister},
    };
    // Each case overwrites the same mine.lnk, sets the executable's path and starts a fresh run.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.exe) + " / " + c.target);
        const std::string link = system.Paths().Join(StartUp(), "mine.lnk");
        system.WriteShortcut(link, c.target, system.Paths().FolderPart(c.target));
        system.exeName = c.exe;
        Start();
        EXPECT_EQ(mainForm->MenuStartUp.Caption(), c.caption);
        // A path that differs only in case is not found by name either.
        EXPECT_EQ(mainForm->StartUpLinkPath(),
                  system.Paths().FileNamePart(c.target) == "quillmark" ? link : std::string());
        // Ends the run so that the next case starts from scratch.
        program.reset();
    }
}

TEST_F(PosixPathsTest, RegisteringNamesTheProgramAndItsFolderAsTheyAre) {
    system.exeName = "/home/u/a\\b/quillmark";
    Start();
    ChooseMenuItem(mainForm->MenuStartUp);
    const std::string link = StartUp() + "/クイルマーク.lnk";
    EXPECT_EQ(mainForm->StartUpLinkPath(), link);
    EXPECT_EQ(system.ShortcutTarget(link), "/home/u/a\\b/quillmark");
    EXPECT_EQ(system.ShortcutWorkingDirectory(link), "/home/u/a\\b/");
}

}  // namespace
