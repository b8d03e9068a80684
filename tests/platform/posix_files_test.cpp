/*
 * Checks how PosixFiles writes, reads and removes files reached through symbolic links, and how
 * RunningProgramPath cleans a reported program path. Each test builds its links inside a fresh
 * temporary folder from the fixture and then looks at the disk directly with std::filesystem.
 * Writes must go to the file a link names while the link itself stays a link, and a refused write
 * must leave every link as it was.
 */
#include "platform/posix_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fake/temp_folder.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a new temporary folder; At, Path, Read and Write all resolve names inside it.
class PosixFilesLinkTest : public testing::Test {
  protected:
    fake::TempFolder temp;
    platform::PosixFiles files{platform::PathRules::Posix()};
    fs::path At(const std::string& name) const { return temp.Path() / name; }
    std::string Path(const std::string& name) const { return At(name).string(); }
    std::string Read(const std::string& name) const {
        std::ifstream in(At(name), std::ios::binary);
        // The file is read in binary mode, so its bytes are compared exactly with no line-end
        // translation.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(At(name), std::ios::binary) << bytes;
    }
};

// Writing through an absolute link changes the target's contents but keeps both the link and the
// target's 0640 permissions.
TEST_F(PosixFilesLinkTest, AbsoluteLinkIntoAnotherFolderKeepsTheTargetsPermissions) {
    fs::create_directories(At("real"));
    Write("real/a.ini", "old");
    fs::permissions(At("real/a.ini"), fs::perms(0640));
    fs::create_symlink(At("real/a.ini"), At("a.ini"));
    files.ReplaceFileContents(Path("a.ini"), "new");
    EXPECT_TRUE(fs::is_symlink(At("a.ini")));
    EXPECT_EQ(Read("real/a.ini"), "new");
    EXPECT_EQ(fs::status(At("real/a.ini")).permissions(), fs::perms(0640));
    EXPECT_EQ(files.ReadFileBytes(Path("a.ini")), "new");
}

TEST_F(PosixFilesLinkTest, LinkToAFileNotYetThereCreatesItInItsFolder) {
    fs::create_directories(At("real"));
    // The link's target is relative, so it resolves from the link's own folder: real/ inside the
    // temp folder.
    fs::create_symlink("real/new.ini", At("new.ini"));
    files.ReplaceFileContents(Path("new.ini"), "x");
    EXPECT_TRUE(fs::is_symlink(At("new.ini")));
    EXPECT_EQ(Read("real/new.ini"), "x");
}

// A link loop, a read-only target and a target in a missing folder must each throw FileError and
// leave the link where it was.
TEST_F(PosixFilesLinkTest, RefusalsLeaveTheLinksAsTheyWere) {
    fs::create_symlink("loop-b", At("loop-a"));
    fs::create_symlink("loop-a", At("loop-b"));
    EXPECT_THROW(files.ReplaceFileContents(Path("loop-a"), "x"), platform::FileError);
    EXPECT_EQ(fs::read_symlink(At("loop-a")), "loop-b");

    Write("locked.ini", "keep");
    fs::permissions(At("locked.ini"), fs::perms(0444));
    fs::create_symlink("locked.ini", At("to-locked.ini"));
    EXPECT_THROW(files.ReplaceFileContents(Path("to-locked.ini"), "x"), platform::FileError);
    EXPECT_TRUE(fs::is_symlink(At("to-locked.ini")));
    EXPECT_EQ(Read("locked.ini"), "keep");

    fs::create_symlink("missing-folder/a.ini", At("to-nowhere.ini"));
    EXPECT_THROW(files.ReplaceFileContents(Path("to-nowhere.ini"), "x"), platform::FileError);
    EXPECT_TRUE(fs::is_symlink(At("to-nowhere.ini")));
}

// RemoveFile removes only the link and returns true; the file the link names keeps its contents.
TEST_F(PosixFilesLinkTest, RemovingALinkLeavesTheFileItNames) {
    Write("entry", "x");
    fs::create_symlink("entry", At("link"));
    EXPECT_TRUE(files.RemoveFile(Path("link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(At("link"))));
    EXPECT_EQ(Read("entry"), "x");
}

// The " (deleted)" suffix is dropped only when it ends the reported path and a file exists at the
// path without it. A removed program keeps the suffix, and text after the suffix means it is not a
// suffix at all.
TEST_F(PosixFilesLinkTest, RunningProgramPathDropsTheDeletedMarkOnlyWhenTheFileIsBack) {
    Write("quillmark", "new build");
    const struct {
        std::string reported;
        std::string expected;
    } cases[] = {
        {Path("quillmark"), Path("quillmark")},
        {Path("quillmark") + " (deleted)", Path("quillmark")},        // replaced by an upgrade
        {Path("gone") + " (deleted)", Path("gone") + " (deleted)"},  // removed, nothing to name
        {Path("quillmark (deleted)x"), Path("quillmark (deleted)x")},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::RunningProgramPath(c.reported), c.expected) << c.reported;
}

}  // namespace
