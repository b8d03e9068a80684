/*
 * Splits, joins and compares paths by a per-system rule set, and folds letter case for comparison
 * where the rules say it does not count. LowerCaseForComparison decodes UTF-8 one sequence at a
 * time, lowers each code point through LowerCodePoint and re-encodes it with AppendUtf8, so the
 * result stays UTF-8. The two rule sets are constant statics, built once.
 */
#include "platform/path_rules.h"

namespace platform {

namespace {

// Each upper-case range maps to lower case by a fixed offset; any code point outside these ranges
// comes back unchanged.
char32_t LowerCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;   // Latin-1
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
    // Ѐ..Џ sit 80 below their lower-case forms, so 0x400 becomes 0x450.
    if (c >= 0x400 && c <= 0x40F) return c + 80;                // Cyrillic Ѐ..Џ
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;              // full-width A..Z
    return c;
}

// Writes c as one to four bytes, chosen by its size; 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the UTF-8 sequence that starts with this byte, or 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

std::string LowerCaseForComparison(const std::string& text) {
    std::string lower;
    lower.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = SequenceLength(lead);
        // A byte that starts no sequence, or a sequence cut off by the end of the text, is copied
        // alone and the scan moves on by one byte.
        if (length == 0 || i + length > text.size()) {
            lower += text[i++];  // not UTF-8: kept as it is
            continue;
        }
        // The mask keeps the lead byte's payload bits, and each continuation byte adds six more:
        // C3 89 gives 0xC9, which is lowered to 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        AppendUtf8(lower, LowerCodePoint(c));
        i += length;
    }
    return lower;
}

}  // namespace

const PathRules& PathRules::Windows() {
    // ':' also separates, so FolderPart("C:a.txt") is "C:".
    static constexpr PathRules rules("\\:", '\\', true);
    return rules;
}

const PathRules& PathRules::Posix() {
    static constexpr PathRules rules("/", '/', false);
    return rules;
}

std::string PathRules::FolderPart(const std::string& path) const {
    const auto separator = path.find_last_of(separators_);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string PathRules::FileNamePart(const std::string& path) const {
    const auto separator = path.find_last_of(separators_);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string PathRules::WithTrailingSeparator(const std::string& path) const {
    // Only the joining separator counts here, so "C:" still gains a "\".
    if (!path.empty() && path.back() == separator_) return path;
    return path + separator_;
}

std::string PathRules::Join(const std::string& folder, const std::string& name) const {
    return WithTrailingSeparator(folder) + name;
}

std::string PathRules::Comparable(const std::string& text) const {
    return ignoreCase_ ? LowerCaseForComparison(text) : text;
}

}  // namespace platform
