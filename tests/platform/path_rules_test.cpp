/*
 * Checks that PathRules splits, joins and compares paths by Windows rules or by POSIX rules. Each
 * case is checked against one rule set, and the same kind of text can split differently under the
 * other set.
 */
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::PathRules;

TEST(PathRules, SplitJoinAndCompareByEachSystemsRules) {
    const PathRules& windows = PathRules::Windows();
    const PathRules& posix = PathRules::Posix();
    const struct {
        const PathRules& rules;
        const char* path;
        const char* folder;
        const char* name;
    } splits[] = {
        // "ソ" is 0x83 0x5C in Shift-JIS; in UTF-8 no byte of it is a separator.
        {windows, "C:\\ソフト\\表示\\app.exe", "C:\\ソフト\\表示\\", "app.exe"},
        {windows, "C:ソ.exe", "C:", "ソ.exe"},
        {windows, "app.exe", "", "app.exe"},
        {windows, "/opt/a\\b", "/opt/a\\", "b"},
        {posix, "/home/ソ/bin/quillmark", "/home/ソ/bin/", "quillmark"},
        {posix, "/home/u/a\\b/quillmark", "/home/u/a\\b/", "quillmark"},
        {posix, "/opt/C:x", "/opt/", "C:x"},
        {posix, "quillmark", "", "quillmark"},
    };
    for (const auto& c : splits) {
        SCOPED_TRACE(c.path);
        // The folder part keeps its trailing separator, and it is empty when the path has none.
        EXPECT_EQ(c.rules.FolderPart(c.path), c.folder);
        EXPECT_EQ(c.rules.FileNamePart(c.path), c.name);
    }

    // A separator is added only when the path does not already end in one. Under POSIX rules a
    // trailing backslash does not count, so "/home/a\" gets a "/".
    EXPECT_EQ(windows.WithTrailingSeparator("C:\\ソ"), "C:\\ソ\\");
    EXPECT_EQ(windows.WithTrailingSeparator("C:\\ソ\\"), "C:\\ソ\\");
    EXPECT_EQ(windows.Join("C:\\ソ", "Settei.ini"), "C:\\ソ\\Settei.ini");
    EXPECT_EQ(posix.WithTrailingSeparator("/home/ソ"), "/home/ソ/");
    EXPECT_EQ(posix.WithTrailingSeparator("/home/a\\"), "/home/a\\/");
    EXPECT_EQ(posix.Join("/home/u/", "Settei.ini"), "/home/u/Settei.ini");

    const struct {
        const PathRules& rules;
        const char* a;
        const char* b;
        bool same;
    } names[] = {
        {windows, "C:\\ÄÖ\\ＡＢ\\Ｚソ.EXE", "c:\\äö\\ａｂ\\ｚソ.exe", true},
        {windows, "Quillmark.EXE", "quillmark.exe", true},
        {windows, "a.exe", "b.exe", false},
        {posix, "/opt/Quillmark/quillmark", "/opt/quillmark/quillmark", false},
        {posix, "Ｚソ", "ｚソ", false},
        {posix, "/opt/ソ/quillmark", "/opt/ソ/quillmark", true},
    };
    // Windows comparison ignores letter case, including accented and full-width letters. POSIX
    // comparison is exact, so only identical text is the same name.
    for (const auto& c : names) EXPECT_EQ(c.rules.SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
