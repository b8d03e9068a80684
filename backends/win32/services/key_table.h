#pragma once

#include "platform/key_codes.h"

namespace win32 {

// The virtual-key codes of the program's keys. Plain numbers, so that the table and its test need no
// windows.h; keys.cpp checks them against the system's names.
inline constexpr platform::KeyCodeTable<int, 13> kVirtualKeys{{
    {platform::Key::F1, 0x70},
    {platform::Key::F2, 0x71},
    {platform::Key::F3, 0x72},
    {platform::Key::F4, 0x73},
    {platform::Key::F5, 0x74},
    {platform::Key::F6, 0x75},
    {platform::Key::F7, 0x76},
    {platform::Key::F8, 0x77},
    {platform::Key::F9, 0x78},
    {platform::Key::F10, 0x79},
    {platform::Key::F11, 0x7A},
    {platform::Key::F12, 0x7B},
    {platform::Key::Escape, 0x1B},
}};

}  // namespace win32
