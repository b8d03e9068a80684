#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/path_rules.h"

namespace platform {

// The file services of the platform interface over a POSIX file system, shared by the fake backend
// and the Linux backend. Paths follow the given rules: the Linux edition's are the system's own; a
// fake that stands for Windows writes "\", which is mapped to "/". A file without any write permission
// bit stands for a read-only file.
class PosixFiles {
  public:
    explicit PosixFiles(const PathRules& rules) : rules_(rules) {}

    const PathRules& Rules() const { return rules_; }
    std::string NativePath(const std::string& path) const;

    bool FileExists(const std::string& path);
    bool DirectoryExists(const std::string& path);
    void ForceDirectories(const std::string& path);
    std::optional<std::string> ReadFileBytes(const std::string& path);
    // A symbolic link, or a chain of them, stays: the file at its end is replaced. Throws FileError.
    void ReplaceFileContents(const std::string& path, const std::string& bytes);
    // A symbolic link is removed itself; the file it names stays.
    bool RemoveFile(const std::string& path);
    // Hidden entries are those whose name starts with "."; folders are left out too.
    std::vector<std::string> ListVisibleFiles(const std::string& folder);

  private:
    const PathRules& rules_;
};

// The running program's path from what /proc/self/exe says. After the file was replaced (a package
// upgrade renames the new file over it) the system adds " (deleted)"; the path is taken without it
// when a file of that name exists again.
std::string RunningProgramPath(const std::string& reported);

}  // namespace platform
