/*
 * Carries out Win32Platform's file operations with the wide Windows calls: paths arrive narrow,
 * are widened, and failures become platform::FileError naming the caller's path and the system
 * error code. ReplaceFileContents writes the new bytes to a hidden temporary file beside the
 * target, flushes and closes it, then moves it over the target. Reading, existence checks, folder
 * creation and listing call the system directly.
 */
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/win32/platform_handles.h"
#include "backends/win32/text.h"
#include "backends/win32/win32_platform.h"

namespace win32 {
namespace {

// A reader shares every mode, so holding the file open for reading does not stop others from
// writing, renaming or deleting it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// ListVisibleFiles skips these, so the hidden temporary files never appear in a listing.
constexpr DWORD kNotListed = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
// The attributes SetFileAttributesW can give a file.
constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;

// With the default error the code is left out; Refuse("cannot write", "a.txt", 5) throws "cannot
// write: a.txt (error 5)".
[[noreturn]] void Refuse(const char* what, const std::string& path, DWORD error = ERROR_SUCCESS) {
    std::string message = std::string(what) + ": " + path;
    if (error != ERROR_SUCCESS) message += " (error " + std::to_string(error) + ")";
    throw platform::FileError(message);
}

std::optional<DWORD> AttributesOf(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A missing or unreachable path becomes nullopt, so callers can tell it apart from a real
    // attribute set.
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
}

bool IsFolder(const std::wstring& path) {
    const std::optional<DWORD> attributes = AttributesOf(path);
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (!path.empty() && IsSeparator(path.back())) path.pop_back();
    return path;
}

// The folder part of a path, without its final separator; empty for a bare name.
std::wstring FolderOf(const std::wstring& path) {
    // "C:\\data\\a.txt" gives "C:\\data", "a.txt" gives an empty string, and "C:\\a.txt" gives
    // "C:".
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring NameOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    // "C:\\data\\a.txt" gives "a.txt"; a bare name comes back whole.
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Creates the parents first; stops at the first folder that exists or at the root.
void CreateFolderChain(const std::wstring& path) {
    // Stripping trailing separators makes "a\\b\\" and "a\\b" the same, so FolderOf finds the real
    // parent.
    const std::wstring folder = WithoutTrailingSeparators(path);
    if (folder.empty() || IsFolder(folder)) return;
    const std::wstring parent = FolderOf(folder);
    // For "a\\b\\c" with none of them existing, this creates "a", then "a\\b", then "a\\b\\c".
    if (!parent.empty()) CreateFolderChain(parent);
    ::CreateDirectoryW(folder.c_str(), nullptr);
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a DWORD count, so at most 1 GiB goes per call; 3 GiB takes three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        // A call that writes nothing counts as failure, so the loop cannot spin forever.
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        // A partial write advances by what was written and the rest is tried again.
        bytes.remove_prefix(written);
    }
    return true;
}

// The new content goes to this file beside the target and is then moved over it, so the target is
// either wholly old or wholly new. The file is deleted again unless it was moved.
class TempFile {
  public:
    TempFile(const std::wstring& folder, const std::wstring& targetName, const std::string& targetForErrors)
        : targetForErrors_(targetForErrors) {
        // The file is created in the constructor, so a TempFile either holds an open file or has
        // thrown.
        Create(folder, targetName);
    }
    ~TempFile() {
        // After a failed write or move the handle is closed and the file deleted; a moved file no
        // longer sits at path_.
        if (moved_) return;
        file_.Close();
        ::DeleteFileW(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(std::string_view bytes) {
        if (!WriteAll(file_.Get(), bytes)) Refuse("cannot write", targetForErrors_, ::GetLastError());
        // Flushing first puts the data on disk before the move can make it the target.
        if (!::FlushFileBuffers(file_.Get())) Refuse("cannot flush", targetForErrors_, ::GetLastError());
        // The write handle was opened without sharing; it is closed here, before MoveOver renames
        // the file.
        if (!file_.Close()) Refuse("cannot close", targetForErrors_, ::GetLastError());
    }

    // The moved file keeps the attributes it has here: those of the file it replaces, or plain ones.
    void MoveOver(const std::wstring& target, DWORD attributes) {
        // A hidden, archived target passes those bits on; READONLY is not in kSettable, and with
        // none left FILE_ATTRIBUTE_NORMAL also clears the temporary file's hidden bit.
        const DWORD settable = attributes & kSettable;
        if (!::SetFileAttributesW(path_.c_str(), settable != 0 ? settable : FILE_ATTRIBUTE_NORMAL))
            Refuse("cannot set the attributes for", targetForErrors_, ::GetLastError());
        // MOVEFILE_WRITE_THROUGH makes the call return only once the move itself is on disk.
        if (!::MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            Refuse("cannot replace", targetForErrors_, ::GetLastError());
        // Set only after a successful move, so the destructor no longer deletes anything.
        moved_ = true;
    }

  private:
    // Hidden while it exists, so that a file left behind by a crash stays out of folder listings.
    void Create(const std::wstring& folder, const std::wstring& targetName) {
        // An empty folder makes the name relative to the current directory.
        const std::wstring prefix = (folder.empty() ? std::wstring() : folder + L"\\") + targetName + L".";
        const std::wstring process = std::to_wstring(::GetCurrentProcessId());
        DWORD error = ERROR_SUCCESS;
        // CREATE_NEW fails on an existing name, so a clash retries with the tick count raised by
        // the attempt number, up to 100 times; any other error stops at once.
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            // Folder "C:\\data", target "a.txt" and process 1234 give
            // "C:\\data\\a.txt.1234-<ticks>.tmp".
            path_ = prefix + process + L"-" + std::to_wstring(::GetTickCount64() + attempt) + L".tmp";
            file_ = KernelHandle(::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                               FILE_ATTRIBUTE_HIDDEN, nullptr));
            if (file_.IsValid()) return;
            error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
        }
        // Reached after 100 clashes or another error; error holds the last code seen.
        Refuse("cannot create a temporary file for", targetForErrors_, error);
    }

    // The caller's narrow path, used only in error messages.
    std::string targetForErrors_;
    std::wstring path_;
    KernelHandle file_;
    bool moved_ = false;
};

}  // namespace

bool Win32Platform::FileExists(const std::string& path) {
    const std::optional<DWORD> attributes = AttributesOf(Widen(path));
    // A folder is not a file; a missing path reads as false.
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32Platform::DirectoryExists(const std::string& path) {
    return IsFolder(Widen(path));
}

void Win32Platform::ForceDirectories(const std::string& path) {
    CreateFolderChain(Widen(path));
}

std::optional<std::string> Win32Platform::ReadFileBytes(const std::string& path) {
    KernelHandle file(::CreateFileW(Widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    // A file that cannot be opened or read gives nullopt; an empty file gives an empty string.
    if (!file.IsValid()) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
        // ReadFile reporting zero bytes marks the end of the file.
        if (got == 0) return bytes;
        bytes.append(buffer, got);
    }
}

void Win32Platform::ReplaceFileContents(const std::string& path, const std::string& bytes) {
    const std::wstring target = Widen(path);
    const std::wstring folder = FolderOf(target);
    // Every check here refuses before any temporary file exists, so a refused call leaves the
    // folder untouched.
    if (!folder.empty() && !IsFolder(folder)) Refuse("folder does not exist", path);

    const std::optional<DWORD> existing = AttributesOf(target);
    if (existing && (*existing & FILE_ATTRIBUTE_DIRECTORY) != 0) Refuse("not a file", path);
    if (existing && (*existing & FILE_ATTRIBUTE_READONLY) != 0) Refuse("file is read-only", path);

    // The temporary file sits in the target's folder, so the move stays on one volume; MoveFileExW
    // without MOVEFILE_COPY_ALLOWED does not move across volumes.
    TempFile temp(folder, NameOf(target), path);
    temp.Write(bytes);
    // A file that did not exist before gets plain attributes.
    temp.MoveOver(target, existing ? *existing : FILE_ATTRIBUTE_NORMAL);
}

bool Win32Platform::RemoveFile(const std::string& path) {
    // False both when the file is missing and when it cannot be deleted.
    return ::DeleteFileW(Widen(path).c_str()) != FALSE;
}

std::vector<std::string> Win32Platform::ListVisibleFiles(const std::string& folder) {
    // An empty folder lists the current directory.
    const std::wstring pattern =
        folder.empty() ? L"*.*" : WithoutTrailingSeparators(Widen(folder)) + L"\\*.*";
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const FindHandle search(::FindFirstFileW(pattern.c_str(), &entry));
    // A missing folder or no match gives an empty list.
    if (!search.IsValid()) return names;
    do {
        // The "." and ".." entries carry the directory attribute and are skipped with the folders.
        if ((entry.dwFileAttributes & kNotListed) == 0) names.push_back(Narrow(entry.cFileName));
    } while (::FindNextFileW(search.Get(), &entry));
    return names;
}

}  // namespace win32
