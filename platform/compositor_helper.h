#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/geometry.h"
#include "platform/key_codes.h"

namespace platform {

// The program's own D-Bus interface that a helper inside the compositor (a KWin script, a GNOME Shell
// extension) calls to report what the compositor knows. A helper reports; the program decides.
//
// Every helper follows the same contract, on the session bus, service kHelperService, object
// kHelperPath, interface kHelperInterface:
//   Hello(i helperVersion, s helperName) -> i programVersion
//       The helper's first call. The program answers with its kHelperInterfaceVersion whatever the
//       helper's; when the two differ the program says so (standard error and the user) and ignores
//       the helper, and the helper reports nothing more (it may take nothing: no keys, no pointer).
//       Until a Hello of the same version, every other call is refused with an error.
//   WantedKeys() -> s              the keys to take, by kHelperKeyNames, a space between two ("" none)
//   KeyTitle(s key) -> s           what the compositor shows for the key's shortcut, in the program's
//                                  language ("Quillmark: F2"); the shortcut's own id stays the same
//   KeyPressed(s key)              one press of a wanted key
//   PointerMoved(i x, i y)         the pointer's place in logical pixels (see kHelperCoordinateLimit)
//   PointerShown(b shown)          the pointer was shown or hidden
//   OutputsChanged(s rects)        every output's logical place, "x y width height", ";" between two
//   Goodbye()                      the helper stops while the compositor runs on (GNOME Shell disables
//                                  its extensions at the lock screen): what it reported is forgotten,
//                                  nothing can be seen until it says Hello again (optional: a helper
//                                  that ends only with its compositor needs none)
// and the signal
//   WantedKeysChanged(s keys)      the keys to take have changed (a helper that can take and give back
//                                  keys while it runs follows it; KWin's script is loaded again instead)
// Calls are accepted only from the current owner of the compositor's own bus name (org.kde.KWin,
// org.gnome.Shell): a helper runs inside the compositor and calls on the compositor's connection. A
// number out of range refuses the call. A helper watches that kHelperService has an owner (at the
// latest at each press of a key it took) and gives every key back by itself once it has none.
inline constexpr const char* kHelperService = "org.example.quillmark";
inline constexpr const char* kHelperPath = "/Helper";
inline constexpr const char* kHelperInterface = "org.example.quillmark.Helper";
// Raised with every change of the calls above; the KWin script is given it when it is built.
inline constexpr int kHelperInterfaceVersion = 2;

// Places and sizes a helper reports lie within ±kHelperCoordinateLimit logical pixels (far beyond any
// desktop, far below where int arithmetic on them could overflow).
inline constexpr int kHelperCoordinateLimit = 1 << 20;

// The names a helper gives the program's keys: the key names of the compositor's shortcuts.
inline constexpr KeyCodeTable<std::string_view, 13> kHelperKeyNames{{
    {Key::F1, "F1"},
    {Key::F2, "F2"},
    {Key::F3, "F3"},
    {Key::F4, "F4"},
    {Key::F5, "F5"},
    {Key::F6, "F6"},
    {Key::F7, "F7"},
    {Key::F8, "F8"},
    {Key::F9, "F9"},
    {Key::F10, "F10"},
    {Key::F11, "F11"},
    {Key::F12, "F12"},
    {Key::Escape, "Escape"},
}};

// The keys of the set by their names, a space between two, in the table's order.
std::string KeyNames(KeySet keys);

// The reported place when both numbers are within kHelperCoordinateLimit.
std::optional<forms::Point> ReportedPoint(long long x, long long y);

// The outputs as a helper reports them: "x y width height" per output, ";" between two. Nullopt when a
// part does not read as four whole numbers with a positive size, all within kHelperCoordinateLimit.
std::optional<std::vector<forms::Rect>> ParseOutputRects(std::string_view text);

// Which helper calls the program accepts: only those from the compositor's connection (its bus name's
// current owner) once it said Hello with the program's interface version.
class HelperCallers {
  public:
    // What a Hello from `caller` with `version` means.
    enum class Greeting { Accepted, VersionDiffers, NotTheCompositor };

    // The compositor's bus name has this owner now ("" while it has none); a new owner greets anew.
    void CompositorOwner(std::string owner);
    Greeting Hello(const std::string& caller, int version);
    // A call other than Hello from `caller` is to be carried out.
    bool Accepts(const std::string& caller) const;
    // A helper of the program's version greeted from the compositor's current connection.
    bool Greeted() const { return greeted_; }

  private:
    std::string owner_;
    bool greeted_ = false;
};

}  // namespace platform
