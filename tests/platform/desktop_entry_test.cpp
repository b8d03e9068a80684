/*
 * Checks how autostart desktop entries are written and read back: ExecArgument quotes a program
 * path for the Exec key, AutostartEntryText builds a whole entry around it, and EntryProgram reads
 * the program back out of an entry's text. The round-trip tests use the writer and reader
 * together, so changing the escaping in one without the other breaks them.
 */
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The path is put in double quotes and ", $ and ` get a backslash; then the whole value is escaped
// again as a string, which doubles every backslash. For example, /a"b becomes "/a\\"b". A % is
// doubled so it is not read as a field code.
TEST(DesktopEntry, ExecArgumentQuotesThenEscapesAsAStringValue) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/quillmark", R"("/usr/bin/quillmark")"},
        {"/opt/my apps/quillmark", R"("/opt/my apps/quillmark")"},
        {R"(/a"b$c`d)", R"("/a\\"b\\$c\\`d")"},
        {R"(/odd\dir/q)", R"("/odd\\\\dir/q")"},
        {"/100%/q", R"("/100%%/q")"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::ExecArgument(c.path), c.exec) << c.path;
}

// Each path, with spaces, non-ASCII letters, quotes, $, a backtick, a backslash or %, must come
// back from EntryProgram exactly as it went into AutostartEntryText.
TEST(DesktopEntry, TheWrittenEntryStartsTheSameProgram) {
    for (const char* path : {"/usr/bin/quillmark", "/home/u/ユウナギ堂/quill mark", R"(/x"y/$HOME/`z`)",
                             R"(/back\slash/q)", "/50%/q"}) {
        EXPECT_EQ(platform::EntryProgram(platform::AutostartEntryText("クイルマーク", path)), path);
    }
}

TEST(DesktopEntry, TheWrittenEntryNamesTheProgramAndIsAnApplication) {
    const std::string text = platform::AutostartEntryText("クイルマーク", "/usr/bin/quillmark");
    // rfind with position 0 only matches at the very start, so the group header must be the
    // entry's first line.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=クイルマーク\n"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

// What the desktop shows follows its language: Name where no translation fits, Name[ja] for Japanese.
TEST(DesktopEntry, TheWrittenEntryNamesTheProgramInEachLanguage) {
    const std::string text = platform::AutostartEntryText("Quillmark", "/usr/bin/quillmark",
                                                          {{"ja", "クイルマーク"}, {"pt_BR", "A\nB"}});
    // The translated names follow Name in the order given, and a newline inside a value is written
    // as the two characters \n.
    EXPECT_NE(text.find("\nName=Quillmark\nName[ja]=クイルマーク\nName[pt_BR]=A\\nB\n"), std::string::npos)
        << text;
    EXPECT_EQ(platform::EntryProgram(text), "/usr/bin/quillmark");
}

// TryExec only gets the string-value escaping, so one backslash becomes two; Exec gets the quoting
// as well, so one backslash becomes four, and --autostart follows the quoted path.
TEST(DesktopEntry, TheWrittenEntryTriesTheProgramAndMarksTheStartAtLogon) {
    const struct {
        const char* path;
        const char* tryExec;
        const char* exec;
    } cases[] = {
        {"/usr/bin/quillmark", "TryExec=/usr/bin/quillmark", R"(Exec="/usr/bin/quillmark" --autostart)"},
        {"/opt/my apps/q", "TryExec=/opt/my apps/q", R"(Exec="/opt/my apps/q" --autostart)"},
        {R"(/odd\dir/q)", R"(TryExec=/odd\\dir/q)", R"(Exec="/odd\\\\dir/q" --autostart)"},
    };
    for (const auto& c : cases) {
        const std::string text = platform::AutostartEntryText("クイルマーク", c.path);
        EXPECT_NE(text.find(std::string("\n") + c.tryExec + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("\n") + c.exec + "\n"), std::string::npos) << text;
    }
    // Entries written before the mark was added name the program all the same.
    EXPECT_EQ(platform::EntryProgram("[Desktop Entry]\nType=Application\nExec=\"/usr/bin/quillmark\"\n"),
              "/usr/bin/quillmark");
}

// EntryProgram returns an empty string unless the [Desktop Entry] group has Type=Application and
// an Exec key and is not Hidden=true. It ignores other groups, comment lines, blanks around keys
// and "=", and CRLF line ends, and it stops the program at the first unquoted space.
TEST(DesktopEntry, EntryProgramReadsTheFirstArgumentOfAVisibleApplication) {
    const struct {
        const char* text;
        const char* program;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/usr/bin/quillmark --flag\n", "/usr/bin/quillmark"},
        {"# note\n[Desktop Entry]\n  Type = Application\nExec = \"/a b/q\" %U\n", "/a b/q"},
        {"[Desktop Entry]\nExec=/usr/bin/q\nType=Application\nHidden=true\n", ""},
        {"[Desktop Entry]\nType=Link\nExec=/usr/bin/q\n", ""},
        {"[Desktop Entry]\nType=Application\n", ""},
        {"[Other]\nType=Application\nExec=/usr/bin/other\n[Desktop "
         "Entry]\nType=Application\nExec=/usr/bin/q\n",
         "/usr/bin/q"},
        {"[Desktop Entry]\r\nType=Application\r\nExec=/usr/bin/q\r\n", "/usr/bin/q"},
        {"not an entry at all", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::EntryProgram(c.text), c.program) << c.text;
}

}  // namespace
