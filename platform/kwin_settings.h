#pragma once

#include <optional>
#include <string_view>

namespace platform {

// KWin's "Legacy X11 App Support" setting (kwinrc, group Xwayland, key XwaylandEavesdrops): which keys
// typed in a Wayland program KWin also gives to the X11 programs on Xwayland, where the program's X11
// key path sees them without taking them from anyone.
enum class XwaylandEavesdrops { None, Modifiers, Combinations, All };

// The setting as one kwinrc text holds it, read as KWin reads it: the value's name in any letter case,
// or its number; a value that is neither means None; the last line that sets it counts. Nothing when
// the text does not set it.
std::optional<XwaylandEavesdrops> ReadXwaylandEavesdrops(std::string_view kwinrc);

// Whether X11 programs see the program's keys (F1..F12, Esc) typed in any program. Only All gives
// them on every KWin: KWin 5.27 gives plain function keys with no other setting (KWin 6.3 does with
// Modifiers and Combinations too, older KWin 6 versions may not).
constexpr bool KeysReachXwayland(XwaylandEavesdrops setting) {
    return setting == XwaylandEavesdrops::All;
}

}  // namespace platform
