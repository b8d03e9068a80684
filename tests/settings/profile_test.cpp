#include "settings/profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <stdexcept>
#include <string>

namespace settings {
namespace {

constexpr int kDefault = -77;

TEST(ProfileIntegerTest, ParsesEveryValueForm) {
    struct Case {
        std::optional<std::string> value;
        int expected;
    };
    const Case cases[] = {
        {"30", 30},
        {" 30", 30},
        {"   -30", -30},
        {"+5", 5},
        {"-5", -5},
        {"007", 7},
        {"-0", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"0x1E", 30},
        {"0X1e", 30},
        {"x1E", 30},
        {"X1e", 30},
        {"$1E", 30},
        {"+$1E", 30},
        {"-0x1E", -30},
        {"$FFFFFFFF", -1},
        {"0xffffffff", -1},
        {"$7FFFFFFF", INT_MAX},
        {"$80000000", INT_MIN},
        {"-$80000000", INT_MIN},
        {"0x0000000FF", 255},  // leading zeros do not count against 32 bits
        // Everything else gives the default.
        {std::nullopt, kDefault},
        {"", kDefault},
        {" ", kDefault},
        {"+", kDefault},
        {"-", kDefault},
        {"45s", kDefault},
        {"5 ", kDefault},
        {"0x1E ", kDefault},
        {"\t5", kDefault},
        {"--5", kDefault},
        {"+-5", kDefault},
        {"- 5", kDefault},
        {"5-", kDefault},
        {"1.5", kDefault},
        {"1,5", kDefault},
        {"abc", kDefault},
        {"2147483648", kDefault},
        {"-2147483649", kDefault},
        {"99999999999999999999999", kDefault},
        {"0x123456789", kDefault},
        {"$100000000", kDefault},
        {"0x", kDefault},
        {"$", kDefault},
        {"x", kDefault},
        {"0xG", kDefault},
        {"0x-1", kDefault},
        {"$$1", kDefault},
        {"0b101", kDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? "\"" + *c.value + "\"" : std::string("(missing)"));
        const auto value = c.value ? std::optional<std::string_view>(*c.value) : std::nullopt;
        EXPECT_EQ(ParseProfileInteger(value, kDefault), c.expected);
    }
}

TEST(ProfileIntegerTest, FormatsPlainDecimalThatParsesBack) {
    struct Case {
        int value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"}, {30, "30"}, {-5, "-5"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatProfileInteger(c.value), c.expected);
        EXPECT_EQ(ParseProfileInteger(FormatProfileInteger(c.value), kDefault), c.value);
    }
}

TEST(ReadProfileStringTest, FollowsTheFileRules) {
    struct Case {
        const char* name;
        std::string text;
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"plain entry", "[a]\r\nk=v\r\n", "a", "k", "v"},
        {"section case", "[TimeTenmetu]\r\nk=v\r\n", "timetenmetu", "k", "v"},
        {"key case", "[a]\r\nInterval=30\r\n", "A", "INTERVAL", "30"},
        {"non-ASCII compared as bytes", "[\xC4x]\r\nk=v\r\n", "\xC4X", "k", "v"},
        {"non-ASCII not case-folded", "[\xC4x]\r\nk=v\r\n", "\xE4x", "k", std::nullopt},
        {"blanks around everything", "  [ a ]  \r\n \t k \t=  v w \t\r\n", "a", "k", "v w"},
        {"text after the bracket", "[a] ; note\r\nk=v\r\n", "a", "k", "v"},
        {"double quotes", "[a]\r\nk=\" v \"\r\n", "a", "k", " v "},
        {"single quotes", "[a]\r\nk='v'\r\n", "a", "k", "v"},
        {"quotes inside blanks", "[a]\r\nk=  \"v\"  \r\n", "a", "k", "v"},
        {"empty quotes", "[a]\r\nk=\"\"\r\n", "a", "k", ""},
        {"unmatched quotes", "[a]\r\nk=\"v'\r\n", "a", "k", "\"v'"},
        {"lone quote", "[a]\r\nk=\"\r\n", "a", "k", "\""},
        {"empty value", "[a]\r\nk=\r\n", "a", "k", ""},
        {"equals in value", "[a]\r\nk=x=y\r\n", "a", "k", "x=y"},
        {"LF only", "[a]\nx=1\nk=v\n", "a", "k", "v"},
        {"no final newline", "[a]\r\nk=v", "a", "k", "v"},
        {"other section", "[a]\r\nx=1\r\n[b]\r\nk=2\r\n", "a", "k", std::nullopt},
        {"later section", "[a]\r\nx=1\r\n[b]\r\nk=2\r\n", "b", "k", "2"},
        {"missing section", "[a]\r\nk=1\r\n", "b", "k", std::nullopt},
        {"before any section", "k=1\r\n[a]\r\n", "a", "k", std::nullopt},
        {"comment", "[a]\r\n;k=1\r\n", "a", "k", std::nullopt},
        {"indented comment", "[a]\r\n  ;k=1\r\n", "a", "k", std::nullopt},
        {"line without equals", "[a]\r\nk\r\n", "a", "k", std::nullopt},
        {"header without bracket", "[a\r\nk=1\r\n", "a", "k", std::nullopt},
        {"first duplicate key", "[a]\r\nk=1\r\nK=2\r\n", "a", "k", "1"},
        {"first duplicate section", "[a]\r\nk=1\r\n[A]\r\nk=2\r\n", "a", "k", "1"},
        {"only the first section", "[a]\r\nx=1\r\n[A]\r\nk=2\r\n", "a", "k", std::nullopt},
        {"empty text", "", "a", "k", std::nullopt},
        {"UTF-8 mark before the first section", "\xEF\xBB\xBF[a]\r\nk=v\r\n", "a", "k", "v"},
        {"UTF-8 mark only at the start", "[a]\r\n\xEF\xBB\xBFk=v\r\n", "a", "k", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadProfileString(c.text, c.section, c.key), c.expected);
    }
}

TEST(WriteProfileStringTest, FollowsTheFileRules) {
    struct Case {
        const char* name;
        std::string text;
        const char* section;
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"empty text", "", "a", "k", "[a]\r\nk=v\r\n"},
        {"replace in place", "[a]\r\nk=1\r\nj=2\r\n", "a", "k", "[a]\r\nk=v\r\nj=2\r\n"},
        {"replace keeps the file's key spelling", "[Ab]\r\n  Interval = 1 \r\n", "AB", "INTERVAL",
         "[Ab]\r\nInterval=v\r\n"},
        {"section name case", "[TimeTenmetu]\r\nx=1\r\n", "timetenmetu", "k",
         "[TimeTenmetu]\r\nx=1\r\nk=v\r\n"},
        {"append to the right one of several sections", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n\r\n[c]\r\nz=3\r\n",
         "b", "k", "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\nk=v\r\n\r\n[c]\r\nz=3\r\n"},
        {"append before trailing comment and blanks", "[a]\r\nx=1\r\n\r\n; about b\r\n[b]\r\n", "a", "k",
         "[a]\r\nx=1\r\nk=v\r\n\r\n; about b\r\n[b]\r\n"},
        {"append to a section without entries", "[a]\r\n\r\n[b]\r\ny=2\r\n", "a", "k",
         "[a]\r\nk=v\r\n\r\n[b]\r\ny=2\r\n"},
        {"new section after a blank line", "[a]\r\nx=1\r\n", "b", "k", "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
        {"new section after an existing blank line", "[a]\r\nx=1\r\n\r\n", "b", "k",
         "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
        {"no final newline, append", "[a]\r\nx=1", "a", "k", "[a]\r\nx=1\r\nk=v\r\n"},
        {"no final newline, new section", "[a]\r\nx=1", "b", "k", "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
        {"no final newline, replace", "[a]\r\nk=1", "a", "k", "[a]\r\nk=v\r\n"},
        {"no final newline, earlier line", "[a]\r\nk=1\r\n;end", "a", "k", "[a]\r\nk=v\r\n;end"},
        {"LF only, replace", "[a]\nk=1\n;c\n", "a", "k", "[a]\nk=v\r\n;c\n"},
        {"LF only, append", "[a]\nx=1\n;c\n", "a", "k", "[a]\nx=1\nk=v\r\n;c\n"},
        {"LF only, new section", "[a]\nx=1\n", "b", "k", "[a]\nx=1\n\r\n[b]\r\nk=v\r\n"},
        {"unknown lines kept byte for byte",
         "junk \xFF\r\n; note\n[a]\r\n  odd line \t\r\n[a\r\nx = 1 ;c\r\n\r\n", "a", "k",
         "junk \xFF\r\n; note\n[a]\r\n  odd line \t\r\n[a\r\nx = 1 ;c\r\nk=v\r\n\r\n"},
        {"comment that looks like the key", "[a]\r\n;k=1\r\n", "a", "k", "[a]\r\nk=v\r\n;k=1\r\n"},
        {"entry before any section is not the key", "k=1\r\n", "a", "k", "k=1\r\n\r\n[a]\r\nk=v\r\n"},
        {"first duplicate key", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "[a]\r\nk=v\r\nk=2\r\n"},
        {"first duplicate section", "[a]\r\nx=1\r\n[A]\r\nk=2\r\n", "a", "k",
         "[a]\r\nx=1\r\nk=v\r\n[A]\r\nk=2\r\n"},
        {"UTF-8 mark kept, first section replaced in place", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "A", "k",
         "\xEF\xBB\xBF[a]\r\nk=v\r\n"},
        {"UTF-8 mark kept, first section appended to", "\xEF\xBB\xBF[a]\r\nx=1\r\n", "a", "k",
         "\xEF\xBB\xBF[a]\r\nx=1\r\nk=v\r\n"},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", "a", "k", "\xEF\xBB\xBF[a]\r\nk=v\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = WriteProfileString(c.text, c.section, c.key, "v");
        EXPECT_EQ(written, c.expected);
        EXPECT_EQ(ReadProfileString(written, c.section, c.key), "v");
        EXPECT_EQ(WriteProfileString(written, c.section, c.key, "v"), written) << "not stable";
    }
}

// A line break or an "=" in the wrong place would write an entry that reads back as something else
// and corrupt its neighbours; such a write is a programming error and fails.
TEST(WriteProfileStringTest, RejectsNamesAndValuesThatWouldBreakTheLineFormat) {
    struct Case {
        const char* name;
        std::string section;
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        {"CR LF in the value", "a", "k", "1\r\n[b]"}, {"LF in the value", "a", "k", "1\nx=2"},
        {"CR in the value", "a", "k", "1\r"},         {"LF in the key", "a", "k\nj", "1"},
        {"CR in the key", "a", "\rk", "1"},           {"equals in the key", "a", "k=j", "1"},
        {"LF in the section", "a\nb", "k", "1"},
    };
    const std::string text = "[a]\r\nk=0\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(WriteProfileString(text, c.section, c.key, c.value), std::invalid_argument);
    }
    EXPECT_EQ(WriteProfileString(text, "a", "k", "x=y;z"), "[a]\r\nk=x=y;z\r\n");
}

}  // namespace
}  // namespace settings
