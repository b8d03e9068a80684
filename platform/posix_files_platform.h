#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_files.h"

namespace platform {

// The platform's file services over a POSIX file system (PosixFiles); the other services are left to
// the systems built on it: the Linux edition's and the tests' fakes.
class PosixFilesPlatform : public Platform {
  public:
    explicit PosixFilesPlatform(const PathRules& rules) : files_(rules) {}

    const PathRules& Paths() const override { return files_.Rules(); }
    bool FileExists(const std::string& path) override { return files_.FileExists(path); }
    bool DirectoryExists(const std::string& path) override { return files_.DirectoryExists(path); }
    void ForceDirectories(const std::string& path) override { files_.ForceDirectories(path); }
    std::optional<std::string> ReadFileBytes(const std::string& path) override {
        return files_.ReadFileBytes(path);
    }
    void ReplaceFileContents(const std::string& path, const std::string& bytes) override {
        files_.ReplaceFileContents(path, bytes);
    }
    bool RemoveFile(const std::string& path) override { return files_.RemoveFile(path); }
    std::vector<std::string> ListVisibleFiles(const std::string& folder) override {
        return files_.ListVisibleFiles(folder);
    }

  protected:
    const PosixFiles& Files() const { return files_; }

  private:
    PosixFiles files_;
};

}  // namespace platform
