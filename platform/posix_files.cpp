#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/platform.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Takes the reason as a plain string so that building the arguments cannot disturb errno.
[[noreturn]] void Refuse(const char* what, const std::string& path, int error = 0) {
    std::string message = std::string(what) + ": " + path;
    if (error != 0) message += " (" + std::generic_category().message(error) + ")";
    throw FileError(message);
}

// A file descriptor that is closed when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Closes now, so that a failed close (a late write error) can be reported.
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

bool IsWritable(mode_t mode) {
    return (mode & 0222) != 0;
}

std::string FolderOf(const std::string& nativePath) {
    const fs::path folder = fs::path(nativePath).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// As many links in a row as the system itself follows before it reports a loop.
constexpr int kMaxLinkHops = 40;

std::string LinkText(const std::string& link, std::size_t size) {
    std::string text(size + 1, '\0');
    const ssize_t got = ::readlink(link.c_str(), text.data(), text.size());
    if (got < 0) Refuse("cannot read the link", link, errno);
    // A link that grew since lstat is read again with room for it.
    if (static_cast<std::size_t>(got) == text.size()) return LinkText(link, text.size() * 2);
    text.resize(static_cast<std::size_t>(got));
    return text;
}

// The file a write replaces: the path itself, or the end of its chain of symbolic links, so that the
// links stay links. A relative link is read from the folder that holds it. The end need not exist yet.
std::string FinalTarget(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        const std::string target = LinkText(current, static_cast<std::size_t>(info.st_size));
        if (target.empty()) Refuse("empty link", current);
        current = target.front() == '/' ? target : FolderOf(current) + "/" + target;
    }
    Refuse("too many levels of symbolic links", path, ELOOP);
}

// The new content is written to this file beside the target, then renamed over it, so the target is
// either wholly old or wholly new. The file is removed again unless it was renamed.
class TempFile {
  public:
    TempFile(const std::string& folder, const std::string& targetName) : fd_(Create(folder, targetName)) {}
    ~TempFile() {
        if (!renamed_) {
            if (fd_.IsOpen()) fd_.Close();
            ::unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_.Get(), bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) Refuse("cannot write", path_, errno);
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    void SetMode(mode_t mode) {
        if (::fchmod(fd_.Get(), mode) != 0) Refuse("cannot set permissions of", path_, errno);
    }

    void RenameOver(const std::string& target) {
        if (::fsync(fd_.Get()) != 0) Refuse("cannot flush", path_, errno);
        if (fd_.Close() != 0) Refuse("cannot close", path_, errno);
        if (::rename(path_.c_str(), target.c_str()) != 0) Refuse("cannot replace", target, errno);
        renamed_ = true;
    }

  private:
    // A hidden name ("." first) so that it does not show up among the visible files. The name is fixed
    // (one copy of the program writes at a time): a file left by a killed run is removed here.
    int Create(const std::string& folder, const std::string& targetName) {
        path_ = folder + "/." + targetName + ".tmp";
        if (::unlink(path_.c_str()) != 0 && errno != ENOENT) Refuse("cannot remove the old", path_, errno);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) Refuse("cannot create a temporary file in", folder, errno);
        return fd;
    }

    std::string path_;
    Descriptor fd_;
    bool renamed_ = false;
};

// Makes the rename itself durable; a failure here does not undo the replacement, so it is not reported.
void SyncFolder(const std::string& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen()) ::fsync(fd.Get());
}

}  // namespace

std::string PosixFiles::NativePath(const std::string& path) const {
    if (rules_.Separator() == '/') return path;
    std::string native = path;
    std::replace(native.begin(), native.end(), rules_.Separator(), '/');
    return native;
}

bool PosixFiles::FileExists(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(NativePath(path), error);
    return fs::exists(status) && !fs::is_directory(status);
}

bool PosixFiles::DirectoryExists(const std::string& path) {
    std::error_code error;
    return fs::is_directory(NativePath(path), error);
}

void PosixFiles::ForceDirectories(const std::string& path) {
    std::error_code ignored;
    fs::create_directories(NativePath(path), ignored);
}

std::optional<std::string> PosixFiles::ReadFileBytes(const std::string& path) {
    Descriptor fd(::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

void PosixFiles::ReplaceFileContents(const std::string& path, const std::string& bytes) {
    const std::string target = FinalTarget(NativePath(path));
    const std::string folder = FolderOf(target);
    std::error_code folderError;
    if (!fs::is_directory(folder, folderError)) Refuse("folder does not exist", path);

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) Refuse("cannot examine", path, errno);
    if (exists && !S_ISREG(info.st_mode)) Refuse("not a file", path);
    // Checked by the mode bits rather than access(): root may write anything, a read-only file included.
    if (exists && !IsWritable(info.st_mode)) Refuse("file is read-only", path);

    TempFile temp(folder, fs::path(target).filename().string());
    temp.Write(bytes);
    if (exists) temp.SetMode(info.st_mode & 07777);
    temp.RenameOver(target);
    SyncFolder(folder);
}

bool PosixFiles::RemoveFile(const std::string& path) {
    return ::unlink(NativePath(path).c_str()) == 0;
}

std::vector<std::string> PosixFiles::ListVisibleFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(NativePath(folder), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.starts_with(".") || !it->is_regular_file(typeError)) continue;
        names.push_back(name);
    }
    return names;
}

std::string RunningProgramPath(const std::string& reported) {
    constexpr std::string_view kDeleted = " (deleted)";
    if (!reported.ends_with(kDeleted)) return reported;
    const std::string original = reported.substr(0, reported.size() - kDeleted.size());
    std::error_code error;
    return fs::is_regular_file(original, error) ? original : reported;
}

}  // namespace platform
