#pragma once

namespace win32 {

// Whether the user can see this session's screen, from what the system reports: not while the session
// is locked, while it is disconnected (a remote client went away, or the console switched to another
// user), or while its display is off (a dimmed display still counts as seen).
//
// Two reports say whether a display is off: the session's own display (from Windows 8 on), and the
// physical console's monitor (all versions). The session's report, once one has come, outranks the
// console's. The console's monitor says nothing of a remote client's screen, so it is not heeded
// while the session is remote; and any connect clears "display off": whoever connects sees the
// screen, and a later report turns it off again.
class ScreenSight {
  public:
    // The session changes that matter here, numbered as WM_WTSSESSION_CHANGE numbers them.
    enum class SessionChange {
        ConsoleConnect = 0x1,
        ConsoleDisconnect = 0x2,
        RemoteConnect = 0x3,
        RemoteDisconnect = 0x4,
        Lock = 0x7,
        Unlock = 0x8,
    };
    enum class Display { Console, Session };

    // The session's state as read from the system: at start, and again when the session notifications
    // are taken after a refusal (what changed before then was never reported).
    struct Reading {
        bool locked = false;
        bool disconnected = false;
        bool remote = false;
    };

    void Read(const Reading& now) {
        locked_ = now.locked;
        disconnected_ = now.disconnected;
        remote_ = now.remote;
    }

    // `change` as the system numbers it; others are ignored.
    void SessionChanged(int change) {
        switch (static_cast<SessionChange>(change)) {
            case SessionChange::Lock:
                locked_ = true;
                break;
            case SessionChange::Unlock:
                locked_ = false;
                break;
            case SessionChange::ConsoleDisconnect:
            case SessionChange::RemoteDisconnect:
                disconnected_ = true;
                break;
            case SessionChange::ConsoleConnect:
            case SessionChange::RemoteConnect:
                Connected(static_cast<SessionChange>(change) == SessionChange::RemoteConnect);
                break;
        }
    }

    void DisplayChanged(Display which, bool off) {
        if (which == Display::Session) {
            sessionDisplayReported_ = true;
            sessionDisplayOff_ = off;
        } else {
            consoleDisplayOff_ = off;
        }
    }

    bool Unseen() const { return locked_ || disconnected_ || DisplayOff(); }

  private:
    void Connected(bool remote) {
        disconnected_ = false;
        remote_ = remote;
        sessionDisplayOff_ = false;
        consoleDisplayOff_ = false;
    }

    bool DisplayOff() const {
        if (sessionDisplayReported_) return sessionDisplayOff_;
        return !remote_ && consoleDisplayOff_;
    }

    bool locked_ = false;
    bool disconnected_ = false;
    bool remote_ = false;
    bool sessionDisplayReported_ = false;
    bool sessionDisplayOff_ = false;
    bool consoleDisplayOff_ = false;
};

}  // namespace win32
