#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The file services of the platform interface over a POSIX file system, shared by the fake backend
// and the Linux backend. Paths use "\" as the separator, as the program writes them; it is mapped to
// "/". A file without any write permission bit stands for a read-only file.
class PosixFiles {
  public:
    static std::string NativePath(const std::string& path);

    bool FileExists(const std::string& path);
    bool DirectoryExists(const std::string& path);
    void ForceDirectories(const std::string& path);
    std::optional<std::string> ReadFileBytes(const std::string& path);
    void ReplaceFileContents(const std::string& path, const std::string& bytes);  // throws FileError
    bool RemoveFile(const std::string& path);
    // Hidden entries are those whose name starts with "."; folders are left out too.
    std::vector<std::string> ListVisibleFiles(const std::string& folder);
};

}  // namespace platform
