// The Windows backend's reading of session changes and display power reports: whether the user can see
// the screen after a run of them, in the order the system sends them.
#include "backends/win32/services/screen_sight.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using win32::ScreenSight;

// One message: a session change (WM_WTSSESSION_CHANGE's number) or a display report.
struct Message {
    // Session kinds go to SessionChanged with their number; the two display kinds go to
    // DisplayChanged for the console or the session display.
    enum Kind { Session, ConsoleDisplay, SessionDisplay } kind;
    int value;  // the session change's number, or 0 for a display off and 1 for on
};

// These numbers match the WTS_ codes that WM_WTSSESSION_CHANGE carries: console connect and
// disconnect, remote connect and disconnect, logon, lock and unlock.
constexpr Message kConsoleConnect{Message::Session, 0x1};
constexpr Message kConsoleDisconnect{Message::Session, 0x2};
constexpr Message kRemoteConnect{Message::Session, 0x3};
constexpr Message kRemoteDisconnect{Message::Session, 0x4};
constexpr Message kLogon{Message::Session, 0x5};
constexpr Message kLock{Message::Session, 0x7};
constexpr Message kUnlock{Message::Session, 0x8};
// The console's report and the session's own report are separate sources, and the cases show the
// session's report ranking above the console's.
constexpr Message kConsoleOff{Message::ConsoleDisplay, 0};
constexpr Message kConsoleOn{Message::ConsoleDisplay, 1};
constexpr Message kSessionOff{Message::SessionDisplay, 0};
constexpr Message kSessionOn{Message::SessionDisplay, 1};

// `atStart` is what the system reports before any message arrives, and `seen` is the expected
// result after every message has been replayed.
struct Case {
    const char* name;
    ScreenSight::Reading atStart;
    std::vector<Message> messages;
    bool seen;
};

// Each case starts from a fresh ScreenSight, so no state carries over from one case to the next.
// Messages are applied one by one in the listed order, because the outcome depends on that order.
bool SeenAfter(const Case& c) {
    ScreenSight sight;
    sight.Read(c.atStart);
    for (const Message& m : c.messages) {
        switch (m.kind) {
            case Message::Session:
                sight.SessionChanged(m.value);
                break;
            case Message::ConsoleDisplay:
                // DisplayChanged takes an "off" flag, so a report with value 0 passes true:
                // kConsoleOff becomes DisplayChanged(Console, true).
                sight.DisplayChanged(ScreenSight::Display::Console, m.value == 0);
                break;
            case Message::SessionDisplay:
                sight.DisplayChanged(ScreenSight::Display::Session, m.value == 0);
                break;
        }
    }
    // The cases state what the user sees, so Unseen is inverted here.
    return !sight.Unseen();
}

// This is the Reading with its members at their defaults, as for a user at the console who is not
// locked, not remote and not disconnected.
constexpr ScreenSight::Reading kAtConsole{};
constexpr ScreenSight::Reading kLockedAtStart{.locked = true};
constexpr ScreenSight::Reading kRemoteAtStart{.remote = true};
constexpr ScreenSight::Reading kDisconnectedAtStart{.disconnected = true};

TEST(ScreenSight, SessionAndDisplayMessagesInOrder) {
    const Case cases[] = {
        {"nothing reported", kAtConsole, {}, true},
        {"locked", kAtConsole, {kLock}, false},
        {"locked and unlocked", kAtConsole, {kLock, kUnlock}, true},
        {"the client went away", kAtConsole, {kRemoteDisconnect}, false},
        {"the console switched to another user and back",
         kAtConsole,
         {kConsoleDisconnect, kConsoleConnect},
         true},
        {"the console's monitor off", kAtConsole, {kConsoleOff}, false},
        {"the console's monitor off and on", kAtConsole, {kConsoleOff, kConsoleOn}, true},
        {"the session's display off", kAtConsole, {kSessionOff}, false},
        {"other session changes leave it seen", kAtConsole, {kLogon, {Message::Session, 0x9}}, true},
        // The office computer: locked, its monitor sleeps, then the user connects from home.
        {"locked, monitor off, remote connect, unlock (console reports only)",
         kAtConsole,
         {kLock, kConsoleOff, kConsoleDisconnect, kRemoteConnect, kUnlock},
         true},
        {"locked, display off, remote connect, unlock (session reports, no new one at connect)",
         kAtConsole,
         {kSessionOn, kConsoleOn, kLock, kSessionOff, kConsoleOff, kConsoleDisconnect, kRemoteConnect,
          kUnlock},
         true},
        {"remote: the console's monitor going off says nothing of the client's screen",
         kRemoteAtStart,
         {kConsoleOff},
         true},
        {"remote: the session's own display going off counts",
         kRemoteAtStart,
         {kConsoleOff, kSessionOff},
         false},
        {"back at the console from remote: its monitor off counts again",
         kRemoteAtStart,
         {kRemoteDisconnect, kConsoleConnect, kConsoleOff},
         false},
        {"the session's report outranks the console's", kAtConsole, {kSessionOn, kConsoleOff}, true},
        {"display off after the connect counts", kAtConsole, {kRemoteConnect, kSessionOff}, false},
        {"started in a locked session", kLockedAtStart, {}, false},
        {"started in a locked session, then unlocked", kLockedAtStart, {kUnlock}, true},
        {"started in a locked session: a connect does not unlock it",
         kLockedAtStart,
         {kRemoteConnect},
         false},
        {"started disconnected, then connected", kDisconnectedAtStart, {kConsoleConnect}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(SeenAfter(c), c.seen) << c.name;
}

// Notifications taken only after a refusal: what changed meanwhile is read from the system then.
TEST(ScreenSight, AReadingReplacesTheSessionStateButKeepsTheDisplay) {
    // Read can be called again after messages have arrived. It replaces only the session flags;
    // the display states already reported stay in place.
    ScreenSight sight;
    sight.Read(kAtConsole);
    sight.DisplayChanged(ScreenSight::Display::Console, true);
    sight.Read(kLockedAtStart);
    EXPECT_TRUE(sight.Unseen());
    // 0x8 is the unlock, as in kUnlock. It clears the lock set by the second Read, but the
    // console's monitor is still off.
    sight.SessionChanged(0x8);
    EXPECT_TRUE(sight.Unseen()) << "the console's monitor is still off";
    // Only the "on" report (the flag is false) makes the screen count as seen again.
    sight.DisplayChanged(ScreenSight::Display::Console, false);
    EXPECT_FALSE(sight.Unseen());
}

}  // namespace
