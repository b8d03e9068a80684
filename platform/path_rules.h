#pragma once

#include <string>
#include <string_view>

namespace platform {

// How a system spells paths: which characters separate a path's parts, which one joins them, and
// whether two names that differ only in letter case name the same file. Paths are UTF-8, which never
// uses the byte 0x5C inside a multi-byte character, so a name such as "ソ" is never split.
class PathRules {
  public:
    // "\" joins, "\" and ":" separate; names are equal without regard to letter case.
    static const PathRules& Windows();
    // "/" joins and separates; every other byte, "\" included, is part of a name, compared as it is.
    static const PathRules& Posix();

    char Separator() const { return separator_; }
    bool IsSeparator(char c) const { return separators_.find(c) != std::string_view::npos; }
    // The folder part, keeping its trailing separator; empty for a bare name.
    std::string FolderPart(const std::string& path) const;
    // Everything after the last separator.
    std::string FileNamePart(const std::string& path) const;
    std::string WithTrailingSeparator(const std::string& path) const;
    // The folder, a separator unless it ends with one, then the name.
    std::string Join(const std::string& folder, const std::string& name) const;
    // The form in which names and paths are compared: lower case where letter case does not count
    // (ASCII, Latin-1, Greek, Cyrillic and full-width Latin letters; bytes that are not UTF-8 stay).
    std::string Comparable(const std::string& text) const;
    bool SameName(const std::string& a, const std::string& b) const { return Comparable(a) == Comparable(b); }

  private:
    constexpr PathRules(std::string_view separators, char separator, bool ignoreCase)
        : separators_(separators), separator_(separator), ignoreCase_(ignoreCase) {}

    std::string_view separators_;
    char separator_;
    bool ignoreCase_;
};

}  // namespace platform
