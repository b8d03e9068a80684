#pragma once

#include "platform/key_codes.h"

namespace qt {

// The X key symbols of the program's keys (X11/keysymdef.h: XK_F1.., XK_Escape). A key's row in the
// table is its slot in the backend's key sets. Plain numbers, so that the table and its test need no
// Xlib header.
inline constexpr platform::KeyCodeTable<unsigned long, 13> kKeySyms{{
    {platform::Key::F1, 0xFFBE},
    {platform::Key::F2, 0xFFBF},
    {platform::Key::F3, 0xFFC0},
    {platform::Key::F4, 0xFFC1},
    {platform::Key::F5, 0xFFC2},
    {platform::Key::F6, 0xFFC3},
    {platform::Key::F7, 0xFFC4},
    {platform::Key::F8, 0xFFC5},
    {platform::Key::F9, 0xFFC6},
    {platform::Key::F10, 0xFFC7},
    {platform::Key::F11, 0xFFC8},
    {platform::Key::F12, 0xFFC9},
    {platform::Key::Escape, 0xFF1B},
}};

}  // namespace qt
