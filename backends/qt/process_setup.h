#pragma once

namespace qt {

// Before the QApplication: Qt on X11 (xcb), no scaling whatever the environment asks for (pointer
// positions come from X in device pixels; windows and monitors must be in the same pixels, so the
// program stays unscaled like the Windows build), and the plain UNIX event dispatcher, which
// costs less per wake-up than the GLib one and is all the program needs.
void PrepareQtEnvironment();

// Once the forms exist: font matching at start-up leaves much freed heap behind; hand it back.
void ReleaseStartupMemorySoon();

}  // namespace qt
