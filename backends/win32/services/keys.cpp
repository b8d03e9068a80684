/*
 * Converts between the program's keys and Windows virtual-key codes through the shared table, and
 * checks at compile time that the table's plain numbers equal the names in windows.h.
 */
#include "backends/win32/services/keys.h"

#include <windows.h>

#include "backends/win32/services/key_table.h"

namespace win32 {

namespace {

constexpr bool TableHolds(platform::Key key, int virtualKey) {
    return platform::CodeOfKey(kVirtualKeys, key) == virtualKey;
}

}  // namespace

// A wrong number in kVirtualKeys stops the build here instead of mapping a key wrongly at run
// time.
static_assert(TableHolds(platform::Key::F1, VK_F1) && TableHolds(platform::Key::F2, VK_F2) &&
              TableHolds(platform::Key::F3, VK_F3) && TableHolds(platform::Key::F4, VK_F4) &&
              TableHolds(platform::Key::F5, VK_F5) && TableHolds(platform::Key::F6, VK_F6) &&
              TableHolds(platform::Key::F7, VK_F7) && TableHolds(platform::Key::F8, VK_F8) &&
              TableHolds(platform::Key::F9, VK_F9) && TableHolds(platform::Key::F10, VK_F10) &&
              TableHolds(platform::Key::F11, VK_F11) && TableHolds(platform::Key::F12, VK_F12) &&
              TableHolds(platform::Key::Escape, VK_ESCAPE));

int VirtualKey(platform::Key key) {
    // A key missing from the table gives 0.
    return platform::CodeOfKey(kVirtualKeys, key).value_or(0);
}

std::optional<platform::Key> KeyOfVirtualKey(int virtualKey) {
    // A code not in the table gives nullopt.
    return platform::KeyOfCode(kVirtualKeys, virtualKey);
}

}  // namespace win32
