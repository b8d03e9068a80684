#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/geometry.h"
#include "platform/key_codes.h"

namespace platform {

// The program's own D-Bus interface that a helper inside the compositor calls to report what the
// compositor knows: the pointer moved, a key was pressed, the pointer was shown or hidden, the outputs
// changed. A helper reports; the program decides.
inline constexpr const char* kHelperService = "org.example.quillmark";
inline constexpr const char* kHelperPath = "/Helper";
inline constexpr const char* kHelperInterface = "org.example.quillmark.Helper";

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

// The outputs as a helper reports them: "x y width height" per output, ";" between two. A part that
// does not read as four whole numbers with a positive size, or whose far edges lie beyond the range
// of an int, is left out.
std::vector<forms::Rect> ParseOutputRects(std::string_view text);

}  // namespace platform
