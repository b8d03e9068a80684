#include "settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake/files_only_platform.h"
#include "platform/platform.h"
#include "platform/posix_files.h"

namespace settings {
namespace {

namespace fs = std::filesystem;

// A fresh folder named "ソ" inside a temporary folder; the program's paths use "\" as the separator.
class IniFileTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quillmark-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        folder_ = root_ / "ソ";
        fs::create_directory(folder_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string ProgramPath(const std::string& name) const { return folder_.string() + "\\" + name; }
    fs::path NativePath(const std::string& name) const { return folder_ / name; }

    void WriteRaw(const std::string& name, const std::string& bytes) const {
        std::ofstream(NativePath(name), std::ios::binary) << bytes;
    }
    std::string ReadRaw(const std::string& name) const {
        std::ifstream in(NativePath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Every entry in the folder, hidden ones included, so that a left-over temporary file shows.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fake::FilesOnlyPlatform system_;
    fs::path root_;
    fs::path folder_;
};

TEST_F(IniFileTest, ReadsValuesFromTheFile) {
    WriteRaw(
        "q.ini",
        "[Options]\r\nInterval=30\r\nHex=0x1E\r\nBad=45s\r\nOn=-1\r\nOff=0\r\nYes=yes\r\nQuoted=\"7\"\r\n");
    struct Case {
        const char* key;
        int defaultValue;
        int expectedInteger;
        bool expectedBool;  // read with the default true
    };
    const Case cases[] = {
        {"interval", 5, 30, true}, {"Hex", 5, 30, true}, {"Bad", 5, 5, true},    {"On", 5, -1, true},
        {"Off", 5, 0, false},      {"Yes", 5, 5, true},  {"Quoted", 5, 7, true}, {"Missing", 9, 9, true},
    };
    IniFile ini(system_, ProgramPath("q.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadInteger("options", c.key, c.defaultValue), c.expectedInteger);
        EXPECT_EQ(ini.ReadBool("options", c.key, true), c.expectedBool);
    }
    EXPECT_FALSE(ini.ReadBool("Options", "Missing", false));
    EXPECT_FALSE(ini.ReadBool("Options", "Bad", false));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndCreatesNothing) {
    IniFile ini(system_, ProgramPath("q.ini"));
    EXPECT_EQ(ini.ReadInteger("Options", "Interval", 42), 42);
    EXPECT_TRUE(ini.ReadBool("Options", "Flash", true));
    EXPECT_FALSE(ini.ReadBool("Options", "Flash", false));
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(IniFileTest, WriteCreatesTheFileAndLeavesNoTemporaryFile) {
    IniFile ini(system_, ProgramPath("q.ini"));
    ini.WriteInteger("Options", "Interval", -30);
    ini.WriteBool("Options", "Flash", true);
    ini.WriteBool("Other", "Off", false);
    ini.WriteInteger("options", "interval", 45);
    EXPECT_EQ(ReadRaw("q.ini"), "[Options]\r\nInterval=45\r\nFlash=1\r\n\r\n[Other]\r\nOff=0\r\n");
    EXPECT_EQ(ini.ReadInteger("Options", "Interval", 0), 45);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"q.ini"});
}

TEST_F(IniFileTest, WriteKeepsTheRestOfTheFileAndItsPermissions) {
    WriteRaw("q.ini", "; mine\n[Options]\nInterval=1\nName=x y\n\n[Else]\r\nA=b\r\n");
    fs::permissions(NativePath("q.ini"), fs::perms(0640));
    IniFile(system_, ProgramPath("q.ini")).WriteInteger("Options", "Interval", 2);
    EXPECT_EQ(ReadRaw("q.ini"), "; mine\n[Options]\nInterval=2\r\nName=x y\n\n[Else]\r\nA=b\r\n");
    EXPECT_EQ(fs::status(NativePath("q.ini")).permissions(), fs::perms(0640));
}

TEST_F(IniFileTest, WriteIntoMissingFolderFailsAndCreatesNothing) {
    IniFile ini(system_, folder_.string() + "\\missing\\q.ini");
    EXPECT_THROW(ini.WriteInteger("Options", "Interval", 30), platform::FileError);
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(IniFileTest, WriteToReadOnlyFileFailsAndKeepsItsContent) {
    const std::string original = "[Options]\r\nInterval=1\r\n";
    WriteRaw("q.ini", original);
    fs::permissions(NativePath("q.ini"), fs::perms(0444));
    IniFile ini(system_, ProgramPath("q.ini"));
    EXPECT_THROW(ini.WriteInteger("Options", "Interval", 30), platform::FileError);
    EXPECT_THROW(ini.WriteBool("Options", "Flash", true), platform::FileError);
    EXPECT_EQ(ReadRaw("q.ini"), original);
    EXPECT_EQ(ini.ReadInteger("Options", "Interval", 0), 1);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"q.ini"});
}

TEST_F(IniFileTest, WriteOverAFolderFailsAndLeavesNoTemporaryFile) {
    fs::create_directory(NativePath("q.ini"));
    EXPECT_THROW(IniFile(system_, ProgramPath("q.ini")).WriteInteger("Options", "Interval", 30),
                 platform::FileError);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"q.ini"});
    EXPECT_TRUE(fs::is_directory(NativePath("q.ini")));
}

TEST_F(IniFileTest, WriteMeetingAHeldFileRetriesUntilItIsFree) {
    WriteRaw("q.ini", "[Options]\r\nInterval=1\r\n");
    system_.busyReplaces = 4;
    const std::uint32_t start = system_.now;
    IniFile(system_, ProgramPath("q.ini")).WriteInteger("Options", "Interval", 2);
    EXPECT_EQ(ReadRaw("q.ini"), "[Options]\r\nInterval=2\r\n");
    EXPECT_EQ(system_.replaceCalls, 5);
    EXPECT_LE(system_.now - start, 1000u);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"q.ini"});
}

TEST_F(IniFileTest, FileHeldForMoreThanASecondRefusesTheWrite) {
    WriteRaw("q.ini", "[Options]\r\nInterval=1\r\n");
    system_.busyReplaces = 1000;
    const std::uint32_t start = system_.now;
    EXPECT_THROW(IniFile(system_, ProgramPath("q.ini")).WriteInteger("Options", "Interval", 2),
                 platform::FileBusyError);
    EXPECT_GE(system_.now - start, 1000u);
    EXPECT_LT(system_.now - start, 1200u);
    EXPECT_EQ(ReadRaw("q.ini"), "[Options]\r\nInterval=1\r\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"q.ini"});
}

TEST_F(IniFileTest, UtfMarkHidesNoSectionAndIsKept) {
    WriteRaw("q.ini", "\xEF\xBB\xBF[Options]\r\nInterval=7\r\n");
    IniFile ini(system_, ProgramPath("q.ini"));
    EXPECT_EQ(ini.ReadInteger("Options", "Interval", 30), 7);
    ini.WriteInteger("Options", "Interval", 8);
    ini.WriteBool("Options", "Flash", true);
    EXPECT_EQ(ReadRaw("q.ini"), "\xEF\xBB\xBF[Options]\r\nInterval=8\r\nFlash=1\r\n");
}

TEST_F(IniFileTest, KeyThatWouldBreakTheFileFailsTheWriteAndKeepsTheFile) {
    const std::string original = "[Options]\r\nInterval=1\r\n";
    WriteRaw("q.ini", original);
    IniFile ini(system_, ProgramPath("q.ini"));
    EXPECT_THROW(ini.WriteInteger("Options", "Interval\r\n[Other]\r\nx", 2), std::invalid_argument);
    EXPECT_THROW(ini.WriteBool("Options", "a=b", true), std::invalid_argument);
    EXPECT_EQ(ReadRaw("q.ini"), original);
}

// A temporary file left by a run that was killed while writing is taken over by the next write.
TEST_F(IniFileTest, StaleTemporaryFileOfAKilledRunDoesNotPileUp) {
    WriteRaw("q.ini", "[Options]\r\nInterval=1\r\n");
    WriteRaw(".q.ini.tmp", "[Options]\r\nInterv");
    IniFile(system_, ProgramPath("q.ini")).WriteInteger("Options", "Interval", 2);
    EXPECT_EQ(ReadRaw("q.ini"), "[Options]\r\nInterval=2\r\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"q.ini"});
}

TEST_F(IniFileTest, PosixFilesServices) {
    platform::PosixFiles files(platform::PathRules::Windows());
    EXPECT_EQ(files.NativePath("C:\\a\\b.ini"), "C:/a/b.ini");
    EXPECT_EQ(platform::PosixFiles(platform::PathRules::Posix()).NativePath("/a\\b.ini"), "/a\\b.ini");
    WriteRaw("visible.txt", "x");
    WriteRaw(".hidden", "x");
    fs::create_directory(NativePath("sub"));
    EXPECT_EQ(files.ListVisibleFiles(folder_.string()), std::vector<std::string>{"visible.txt"});
    EXPECT_TRUE(files.FileExists(ProgramPath("visible.txt")));
    EXPECT_FALSE(files.FileExists(ProgramPath("sub")));
    EXPECT_TRUE(files.DirectoryExists(ProgramPath("sub")));
    EXPECT_EQ(files.ReadFileBytes(ProgramPath("visible.txt")), "x");
    EXPECT_EQ(files.ReadFileBytes(ProgramPath("sub")), std::nullopt);
    EXPECT_EQ(files.ReadFileBytes(ProgramPath("none")), std::nullopt);
    files.ForceDirectories(ProgramPath("p\\q\\r"));
    EXPECT_TRUE(fs::is_directory(NativePath("p/q/r")));
    EXPECT_TRUE(files.RemoveFile(ProgramPath("visible.txt")));
    EXPECT_FALSE(files.RemoveFile(ProgramPath("visible.txt")));
    EXPECT_FALSE(files.RemoveFile(ProgramPath("sub")));
    EXPECT_TRUE(files.ListVisibleFiles(ProgramPath("none")).empty());
}

}  // namespace
}  // namespace settings
