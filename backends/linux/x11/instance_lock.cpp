/*
 * Keeps one copy of the program per user and X display with an exclusive, non-blocking flock on a
 * lock file in a folder only that user can reach. The lock lasts as long as the descriptor stays
 * open, which the FlockLock handed back through held owns and closes on destruction. When no
 * private folder can be had, the file cannot be opened, or flock fails for any reason but another
 * holder, the result is still Acquired with nothing held, so the program runs unguarded rather
 * than not at all.
 */
#include "backends/linux/x11/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace qt {

namespace {

class FlockLock final : public platform::InstanceLock {
  public:
    explicit FlockLock(int fd) : fd_(fd) {}
    ~FlockLock() override { ::close(fd_); }
    FlockLock(const FlockLock&) = delete;
    FlockLock& operator=(const FlockLock&) = delete;

  private:
    int fd_;
};

// A folder that no other user can reach: one's own, not a link, nobody else's permission bits.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a link to a folder fails S_ISDIR. The mask 077 covers every
    // group and other permission bit.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

std::string SafeFileName(std::string name) {
    // The name must stay a single file inside the folder. Display ":0" with name "quillmark" gives
    // "quillmark-_0".
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == ':' || c == '\\'; }, '_');
    return name;
}

}  // namespace

std::string LockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsPrivateFolder(runtime)) return runtime;
    // mkdir's own result is not checked: the folder may already exist, and IsPrivateFolder decides
    // either way.
    const std::string fallback = "/tmp/quillmark-" + std::to_string(::getuid());
    ::mkdir(fallback.c_str(), 0700);
    return IsPrivateFolder(fallback) ? fallback : std::string();
}

platform::LockResult AcquireFileLock(const std::string& name, const std::string& display,
                                     std::unique_ptr<platform::InstanceLock>& held) {
    const std::string folder = LockFolder();
    if (folder.empty()) return platform::LockResult::Acquired;
    const std::string path = folder + "/" + SafeFileName(name + "-" + display) + ".lock";
    // Close-on-exec: a browser started from the About box must not inherit the lock and keep it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return platform::LockResult::Acquired;
    // With LOCK_NB, flock fails at once with EWOULDBLOCK when another process holds the lock,
    // rather than waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? platform::LockResult::HeldElsewhere : platform::LockResult::Acquired;
    }
    held = std::make_unique<FlockLock>(fd);
    return platform::LockResult::Acquired;
}

}  // namespace qt
