#pragma once

#include <optional>
#include <string>

namespace qt {

// Before the QApplication: Qt on X11 (xcb), no scaling whatever the environment asks for (pointer
// positions come from X in device pixels; windows and monitors must be in the same pixels, so the
// program stays unscaled like the Windows build), and the plain UNIX event dispatcher, which
// costs less per wake-up than the GLib one and is all the program needs.
void PrepareQtEnvironment();

// Once the forms exist: font matching at start-up leaves much freed heap behind; hand it back.
void ReleaseStartupMemorySoon();

// Qt signs every QApplication up with the XSMP session manager named in SESSION_MANAGER (KDE, XFCE),
// which would then start the program again with a saved session, beside its autostart entry. Made
// before the QApplication, this takes the variable out of the environment; Restore() once the
// QApplication exists puts it back for the programs this one starts (a browser opened from the
// About box may well want the session manager).
class SessionManagerKeptOut {
  public:
    SessionManagerKeptOut();
    ~SessionManagerKeptOut();
    SessionManagerKeptOut(const SessionManagerKeptOut&) = delete;
    SessionManagerKeptOut& operator=(const SessionManagerKeptOut&) = delete;
    void Restore();

  private:
    std::optional<std::string> address_;
};

}  // namespace qt
