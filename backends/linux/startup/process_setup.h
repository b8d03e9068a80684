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

// A session bus that accepts connections and does not answer would hold Qt's tray icon (and every
// other user of Qt's session connection on the GUI thread) for as long as it stays silent. Unsetting
// DBUS_SESSION_BUS_ADDRESS does not keep libdbus away from it: libdbus then connects to
// $XDG_RUNTIME_DIR/bus by itself, where a systemd user session keeps the bus. Made before the
// QApplication, this points the variable at a socket address that is refused at once; Restore() once
// the QApplication exists has Qt make its session connection there (Qt keeps that connection, failed,
// for the whole run) and puts the variable back as it was for the programs this one starts.
class SessionBusKeptFromQt {
  public:
    SessionBusKeptFromQt();
    ~SessionBusKeptFromQt();
    SessionBusKeptFromQt(const SessionBusKeptFromQt&) = delete;
    SessionBusKeptFromQt& operator=(const SessionBusKeptFromQt&) = delete;
    void Restore();

  private:
    void PutBack();

    bool kept_ = true;
    std::optional<std::string> address_;
};

}  // namespace qt
