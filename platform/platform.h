#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/geometry.h"
#include "platform/path_rules.h"

namespace platform {

// Raised by a file service that the system refused (missing folder, read-only file, access denied).
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Raised when another program holds the file for a moment (a virus scanner, a sync or backup client);
// the same operation may succeed a little later.
class FileBusyError : public FileError {
  public:
    using FileError::FileError;
};

// Raised when the pointer position cannot be read (for example while the secure desktop has the input).
class PointerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Held for the whole run; the system releases it when the process ends.
class InstanceLock {
  public:
    virtual ~InstanceLock() = default;
};

// HeldElsewhere: another copy runs. NameHeldByAnotherProgram: the lock was free, but something else
// that being the one copy takes (on Plasma's Wayland session, the program's name on the session bus,
// where its KWin script reports) is held by another program; the lock is not kept then.
enum class LockResult { Acquired, HeldElsewhere, NameHeldByAnotherProgram };

// The folders the program asks the system for.
enum class Folder { Documents, Startup, Profile };

// The keys the poll reads.
enum class Key { F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Escape };

// A set of the program's keys.
class KeySet {
  public:
    void Add(Key key) { bits_ = static_cast<std::uint16_t>(bits_ | Bit(key)); }
    void Remove(Key key) { bits_ = static_cast<std::uint16_t>(bits_ & ~Bit(key)); }
    bool Contains(Key key) const { return (bits_ & Bit(key)) != 0; }
    friend bool operator==(const KeySet&, const KeySet&) = default;

  private:
    static unsigned Bit(Key key) { return 1u << static_cast<unsigned>(key); }
    std::uint16_t bits_ = 0;
};

// Whether the system shows the pointer. Neither: the system reports some other state (a suppressed
// pointer, for one).
enum class PointerState { Hidden, Shown, Neither };

// What handing an address to the system gave: whether it worked, and the system's own code for it.
struct OpenResult {
    bool succeeded = false;
    std::intptr_t code = 0;
};

// The pointer's state and place from one read. A failed read gives a hidden pointer and no place.
struct PointerReading {
    PointerState state = PointerState::Hidden;
    std::optional<forms::Point> position;
};

// Operating-system services. The program's units reach the system only through this interface.
// Paths are UTF-8 text in the system's own form; Paths() tells how to split, join and compare them.
class Platform {
  public:
    virtual ~Platform() = default;

    // Milliseconds since the system started, wrapping at 2^32.
    virtual std::uint32_t Ticks() = 0;
    // Blocks the calling thread: the sleep-and-spin pacing, and the wait for a file held elsewhere.
    virtual void Sleep(std::uint32_t ms) = 0;

    // The one way the program reads the pointer: state and place together, so that a poll asks the
    // system only once and every place the program works with comes from the same kind of reading.
    virtual PointerReading ReadPointer() = 0;
    // The place of a ReadPointer; throws PointerError when the pointer cannot be read.
    forms::Point PointerPosition() {
        const PointerReading reading = ReadPointer();
        if (!reading.position) throw PointerError("the pointer position cannot be read");
        return *reading.position;
    }
    // Whether the key is down now, whichever program has the focus.
    virtual bool KeyDown(Key key) = 0;
    // The keys pressed since the previous call, whichever program has the focus: every key that went
    // down at least once in that time, also when it is up again. A press counts once however long the
    // key is held (auto-repeat adds nothing). The call empties the set. A backend may start listening at
    // the first call, which then reports nothing. Only presses of these keys are kept, never anything
    // else that was typed. A system that cannot see presses returns the empty set.
    virtual KeySet TakeKeyPresses() = 0;
    // The keys the program acts on now, told again whenever the set changes. A system that lets a
    // program see a key only by taking it from every other program (a Wayland compositor) takes
    // these and no others; where keys are seen without taking them nothing changes.
    virtual void UseKeys(KeySet /*keys*/) {}
    // Whether the keys of UseKeys are taken from every other program while the program runs.
    virtual bool TakesKeysFromOtherPrograms() { return false; }
    // Input that wakes a waiting loop at rest. Presses of the program's keys wake it once the key
    // service runs (see TakeKeyPresses); a change of the pointer between shown and hidden where the
    // system reports it; pointer motion only while watched. The monitor layout changing and the
    // program's own messages always wake it.
    struct RestWakeups {
        bool keyPresses = false;
        bool pointerShowHide = false;
    };
    virtual RestWakeups WakesAtRest() { return {}; }
    // While on, pointer motion anywhere on the screen wakes a waiting loop (where the system reports
    // it). Off while the pointer moves, so that a fast mouse costs nothing between polls.
    virtual void WatchPointerMotion(bool /*on*/) {}
    // Whether pointer motion was reported since the previous call; empties the report.
    virtual bool TakePointerMotionReported() { return false; }
    // Whether input that wakes the loop at rest has arrived and waits for the next poll (a key
    // press, reported motion, the pointer shown or hidden); takes nothing. A loop woken by anything
    // else (its own painting) sleeps on. A system that cannot tell says yes.
    virtual bool RestInputWaiting() { return true; }
    // Whether nothing on the screen can be seen now: the session is away (screen saver, lock screen,
    // a disconnected remote session) or the display is off. A change wakes a waiting loop. A system
    // that cannot tell says no.
    virtual bool ScreenUnseen() { return false; }
    // The full rectangle (not the work area) of the monitor that holds the point, or of the nearest
    // monitor when none does. The primary monitor's top-left corner is (0, 0).
    virtual forms::Rect MonitorBounds(forms::Point point) = 0;

    // Takes the named lock without waiting. Any failure to create it lets the caller run as the only copy.
    virtual LockResult AcquireSingleInstance(const std::string& name,
                                             std::unique_ptr<InstanceLock>& held) = 0;

    // How this system's paths are split, joined and compared.
    virtual const PathRules& Paths() const = 0;

    // The folder's path without a trailing separator; empty when the system cannot tell.
    virtual std::string SpecialFolder(Folder folder) = 0;
    // The full path of the running executable.
    virtual std::string ExeName() = 0;

    virtual bool FileExists(const std::string& path) = 0;
    virtual bool DirectoryExists(const std::string& path) = 0;
    virtual void ForceDirectories(const std::string& path) = 0;  // result deliberately not reported
    virtual std::optional<std::string> ReadFileBytes(const std::string& path) = 0;
    // Replaces the file's whole content or leaves it as it was; never leaves a half-written file.
    // Creates a missing file but never a missing folder; refuses a read-only file. Throws FileError,
    // FileBusyError when another program holds the file. The file's attributes and permissions are
    // kept. The temporary file beside it has a fixed name, so one left by a killed run is reused.
    virtual void ReplaceFileContents(const std::string& path, const std::string& bytes) = 0;
    virtual bool RemoveFile(const std::string& path) = 0;
    // Names of the folder's entries that are neither hidden, system files nor folders, in the
    // order the file system returns them.
    virtual std::vector<std::string> ListVisibleFiles(const std::string& folder) = 0;

    // The file name of a shortcut with this title, in the system's own form of a shortcut.
    virtual std::string ShortcutFileName(const std::string& title) = 0;
    // The target stored in a shortcut file, environment variables unexpanded; empty when the file
    // cannot be read as a shortcut.
    virtual std::string ShortcutTarget(const std::string& linkPath) = 0;
    // Writes a shortcut with the given target and working directory, replacing a file of that name.
    virtual bool SaveShortcut(const std::string& linkPath, const std::string& target,
                              const std::string& workingDirectory) = 0;

    // Hands the address to the system's handler.
    virtual OpenResult OpenUrl(const std::string& url) = 0;

    // The user's interface languages as the system states them, best first ("ja-JP", "en_US.UTF-8");
    // empty when it states none.
    virtual std::vector<std::string> PreferredLanguages() = 0;
};

}  // namespace platform
