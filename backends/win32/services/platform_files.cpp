#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/win32/base/platform_handles.h"
#include "backends/win32/base/text.h"
#include "backends/win32/services/win32_platform.h"

namespace win32 {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kNotListed = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
// The attributes SetFileAttributesW can give a file.
constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                            FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;

std::string Reason(const char* what, const std::string& path, DWORD error) {
    std::string message = std::string(what) + ": " + path;
    if (error != ERROR_SUCCESS) message += " (error " + std::to_string(error) + ")";
    return message;
}

[[noreturn]] void Refuse(const char* what, const std::string& path, DWORD error = ERROR_SUCCESS) {
    throw platform::FileError(Reason(what, path, error));
}

// What another program that holds a file open (without sharing it for writing or deleting) causes.
// A read-only file is refused before any of these can arise, so "access denied" means held here.
bool IsHeldElsewhere(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

[[noreturn]] void RefuseOrHeld(const char* what, const std::string& path, DWORD error) {
    if (IsHeldElsewhere(error)) throw platform::FileBusyError(Reason(what, path, error));
    Refuse(what, path, error);
}

std::optional<DWORD> AttributesOf(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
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
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

std::wstring NameOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Creates the parents first; stops at the first folder that exists or at the root.
void CreateFolderChain(const std::wstring& path) {
    const std::wstring folder = WithoutTrailingSeparators(path);
    if (folder.empty() || IsFolder(folder)) return;
    const std::wstring parent = FolderOf(folder);
    if (!parent.empty()) CreateFolderChain(parent);
    ::CreateDirectoryW(folder.c_str(), nullptr);
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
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
        Create(folder, targetName);
    }
    ~TempFile() {
        if (moved_) return;
        file_.Close();
        ::DeleteFileW(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(std::string_view bytes) {
        if (!WriteAll(file_.Get(), bytes)) Refuse("cannot write", targetForErrors_, ::GetLastError());
        if (!::FlushFileBuffers(file_.Get())) Refuse("cannot flush", targetForErrors_, ::GetLastError());
        if (!file_.Close()) Refuse("cannot close", targetForErrors_, ::GetLastError());
    }

    // The replaced file's attributes and access rules are given to this file, which then takes its
    // place. ReplaceFileW would do the same, but Wine's leaves an empty "rf*.tmp" file behind each time.
    void Replace(const std::wstring& target, DWORD attributes) {
        CopyAccessRules(target);
        SetAttributes(attributes);
        MoveTo(target);
    }

    // For a file that does not exist yet: plain attributes, the folder's inherited access rules.
    void MoveNew(const std::wstring& target) {
        SetAttributes(FILE_ATTRIBUTE_NORMAL);
        MoveTo(target);
    }

  private:
    // Hidden while it exists, so that it stays out of folder listings. The name is fixed (one copy of
    // the program writes at a time), so that a file left by a killed run is reused, not piled up.
    void Create(const std::wstring& folder, const std::wstring& targetName) {
        path_ = (folder.empty() ? std::wstring() : folder + L"\\") + targetName + L".tmp";
        // A left-over file may carry attributes that an overwrite would have to repeat; it goes first.
        ::SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path_.c_str());
        file_ = KernelHandle(::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (!file_.IsValid())
            RefuseOrHeld("cannot create a temporary file for", targetForErrors_, ::GetLastError());
    }

    // Best effort: a file whose rules cannot be read or given keeps those it inherits from the folder,
    // as a file written afresh would.
    void CopyAccessRules(const std::wstring& target) {
        constexpr SECURITY_INFORMATION kRules = DACL_SECURITY_INFORMATION;
        DWORD size = 0;
        ::GetFileSecurityW(target.c_str(), kRules, nullptr, 0, &size);
        if (size == 0) return;
        std::vector<unsigned char> descriptor(size);
        if (!::GetFileSecurityW(target.c_str(), kRules, descriptor.data(), size, &size)) return;
        ::SetFileSecurityW(path_.c_str(), kRules, descriptor.data());
    }

    void SetAttributes(DWORD attributes) {
        const DWORD settable = attributes & kSettable;
        if (!::SetFileAttributesW(path_.c_str(), settable != 0 ? settable : FILE_ATTRIBUTE_NORMAL))
            Refuse("cannot set the attributes for", targetForErrors_, ::GetLastError());
    }

    void MoveTo(const std::wstring& target) {
        if (!::MoveFileExW(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            RefuseOrHeld("cannot replace", targetForErrors_, ::GetLastError());
        moved_ = true;
    }

    std::string targetForErrors_;
    std::wstring path_;
    KernelHandle file_;
    bool moved_ = false;
};

// The file a write replaces: where a symbolic link, or a junction on the way, finally leads, so that
// the link stays a link and the replacement takes the attributes and access rules of that file. A
// path that cannot be opened (a new file) is taken as it is.
std::wstring FinalPath(const std::wstring& path) {
    const KernelHandle file(::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.IsValid()) return path;
    constexpr DWORD kForm = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD size = ::GetFinalPathNameByHandleW(file.Get(), nullptr, 0, kForm);
    if (size == 0) return path;
    std::wstring final(size, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(file.Get(), final.data(), size, kForm);
    if (length == 0 || length >= size) return path;
    final.resize(length);
    return final;
}

}  // namespace

bool Win32Platform::FileExists(const std::string& path) {
    const std::optional<DWORD> attributes = AttributesOf(Widen(path));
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
    if (!file.IsValid()) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
        if (got == 0) return bytes;
        bytes.append(buffer, got);
    }
}

void Win32Platform::ReplaceFileContents(const std::string& path, const std::string& bytes) {
    const std::wstring target = FinalPath(Widen(path));
    const std::wstring folder = FolderOf(target);
    if (!folder.empty() && !IsFolder(folder)) Refuse("folder does not exist", path);

    const std::optional<DWORD> existing = AttributesOf(target);
    if (existing && (*existing & FILE_ATTRIBUTE_DIRECTORY) != 0) Refuse("not a file", path);
    if (existing && (*existing & FILE_ATTRIBUTE_READONLY) != 0) Refuse("file is read-only", path);

    TempFile temp(folder, NameOf(target), path);
    temp.Write(bytes);
    if (existing) {
        temp.Replace(target, *existing);
    } else {
        temp.MoveNew(target);
    }
}

bool Win32Platform::RemoveFile(const std::string& path) {
    return ::DeleteFileW(Widen(path).c_str()) != FALSE;
}

std::vector<std::string> Win32Platform::ListVisibleFiles(const std::string& folder) {
    const std::wstring pattern =
        folder.empty() ? L"*.*" : WithoutTrailingSeparators(Widen(folder)) + L"\\*.*";
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    const FindHandle search(::FindFirstFileW(pattern.c_str(), &entry));
    if (!search.IsValid()) return names;
    do {
        if ((entry.dwFileAttributes & kNotListed) == 0) names.push_back(Narrow(entry.cFileName));
    } while (::FindNextFileW(search.Get(), &entry));
    return names;
}

}  // namespace win32
