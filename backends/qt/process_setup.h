#pragma once

namespace qt {

// Before the QApplication: Qt on X11 (xcb), no scaling (pointer positions come from X in device
// pixels and the windows are placed in the same pixels), and the plain UNIX event dispatcher, which
// costs less per wake-up than the GLib one and is all the program needs.
void PrepareQtEnvironment();

// Once the forms exist: font matching at start-up leaves much freed heap behind; hand it back.
void ReleaseStartupMemorySoon();

}  // namespace qt
