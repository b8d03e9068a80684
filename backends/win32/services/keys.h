#pragma once

#include <optional>

#include "platform/platform.h"

namespace win32 {

// The virtual-key code of one of the program's keys, and back; other codes are none of its keys.
int VirtualKey(platform::Key key);
std::optional<platform::Key> KeyOfVirtualKey(int virtualKey);

}  // namespace win32
