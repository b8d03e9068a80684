#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace settings {

// The text of a profile (INI) file, read and edited by the rules of the Windows profile functions.
// Sections and keys match without regard to ASCII letter case. A UTF-8 byte-order mark at the start of
// the text is read past and kept.

// The value of the key, blanks around it removed and one pair of enclosing matching quotes taken off;
// nothing when the section or key is missing.
std::optional<std::string> ReadProfileString(std::string_view text, std::string_view section,
                                             std::string_view key);

// The text with the key set to the value: replaced in place, or added at the end of its section, or
// added with a new section at the end of the text. Every other line stays as it was; lines end in CR LF.
// Throws std::invalid_argument for a line break in the section, key or value, or an "=" in the key.
std::string WriteProfileString(std::string_view text, std::string_view section, std::string_view key,
                               std::string_view value);

// An integer value: optional spaces, an optional sign, then decimal digits within 32 bits or a hex
// prefix ("$", "x", "X", "0x", "0X") and hex digits within 32 bits. Anything else gives the default.
int ParseProfileInteger(std::optional<std::string_view> value, int defaultValue);

// Plain decimal, "-" before a negative value.
std::string FormatProfileInteger(int value);

}  // namespace settings
