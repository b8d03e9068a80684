#include "backends/win32/keys.h"

#include <windows.h>

namespace win32 {

// F1..F12 follow each other in both lists.
static_assert(static_cast<int>(platform::Key::F12) - static_cast<int>(platform::Key::F1) == VK_F12 - VK_F1);

int VirtualKey(platform::Key key) {
    if (key == platform::Key::Escape) return VK_ESCAPE;
    return VK_F1 + (static_cast<int>(key) - static_cast<int>(platform::Key::F1));
}

std::optional<platform::Key> KeyOfVirtualKey(int virtualKey) {
    if (virtualKey == VK_ESCAPE) return platform::Key::Escape;
    if (virtualKey < VK_F1 || virtualKey > VK_F12) return std::nullopt;
    return static_cast<platform::Key>(static_cast<int>(platform::Key::F1) + (virtualKey - VK_F1));
}

}  // namespace win32
