#include "backends/linux/startup/sessions.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/program.h"
#include "backends/linux/helper/helper_reports.h"
#include "backends/linux/helper/kwin/helper_platform.h"
#include "backends/linux/helper/kwin/kwin_script.h"
#include "backends/linux/qt/qt_toolkit.h"
#include "backends/linux/startup/process_setup.h"
#include "backends/linux/startup/termination_watch.h"
#include "backends/linux/wayland/connection.h"
#include "backends/linux/x11/qt_platform.h"
#include "i18n/language_rule.h"
#include "i18n/texts.h"

namespace qt {

namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// At logon KWin may still be coming up when the autostart entry starts the program.
constexpr int kKWinWaitAtLogonMs = 15000;

// An X11 session: the pointer and the keys from the X server, the marker an X11 window.
int RunOnX11(const SessionStart& start) {
    qt::QtPlatform system(start.display, EnvironmentValue("DISPLAY"), start.sessionBus);
    qt::QtToolkit toolkit;
    toolkit.SetSessionAway(system.SessionAway());
    system.OnSessionAwayChanged([&toolkit](bool away) { toolkit.SetSessionAway(away); });
    qt::ReleaseStartupMemorySoon();
    return RunQuillmark(toolkit, system);
}

// Plasma on Wayland: the windows through Xwayland, the pointer and the keys from the program's KWin
// script, which reports to the program's own D-Bus service.
int RunOnKWin(const SessionStart& start) {
    const QString script = qt::KWinScript::FindScript(QCoreApplication::applicationFilePath());
    if (!qt::KWinOnSessionBus(start.startedAtLogon ? kKWinWaitAtLogonMs : 0) || script.isEmpty()) {
        std::fputs(qt::NotX11Message(qt::SessionKind::KdeWayland).c_str(), stderr);
        if (!start.startedAtLogon) ShowRefusalBox();
        return qt::kNotX11ExitCode;
    }
    // A copy already running holds the name; this one then ends at the single-instance rule, before
    // its first poll would load the script.
    qt::HelperReports reports;
    reports.Publish();
    qt::KWinScript kwin(script);
    qt::TerminationWatch terminated([&kwin] {
        if (kwin.Loaded()) kwin.Unload();
    });
    // The script asks for the keys when it starts, so new keys mean loading it again.
    qt::HelperPlatform system(start.display, EnvironmentValue("WAYLAND_DISPLAY"), start.sessionBus, reports,
                              [&kwin] { kwin.Load(); });
    // The marker as a layer-shell surface above every window, on a connection of the program's own
    // (the other windows go through Xwayland); it outlives the toolkit's forms.
    const std::unique_ptr<qt::wayland::Connection> wayland = qt::wayland::Connection::Open();
    qt::QtToolkit toolkit;
    if (wayland && wayland->OffersLayerShell()) toolkit.UseLayerShellMarker(wayland.get());
    toolkit.SetSessionAway(system.SessionAway());
    system.OnSessionAwayChanged([&toolkit](bool away) { toolkit.SetSessionAway(away); });
    qt::ReleaseStartupMemorySoon();
    return RunQuillmark(toolkit, system);
}

// The sessions the program runs in, each with what makes its platform and its marker.
struct Session {
    SessionKind kind;
    int (*run)(const SessionStart& start);
};

constexpr Session kSessions[] = {
    {SessionKind::X11, RunOnX11},
    {SessionKind::KdeWayland, RunOnKWin},
};

const Session* FindSession(SessionKind kind) {
    for (const Session& session : kSessions) {
        if (session.kind == kind) return &session;
    }
    return nullptr;
}

}  // namespace

bool SessionSupported(SessionKind kind) {
    return FindSession(kind) != nullptr;
}

int RunSession(SessionKind kind, const SessionStart& start) {
    const Session* session = FindSession(kind);
    return session ? session->run(start) : kNotX11ExitCode;
}

// No platform yet: the box speaks the environment's language (Settei.ini is not read).
void ShowRefusalBox() {
    const i18n::Texts texts(
        i18n::ChooseLanguage(i18n::PosixLanguagePreferences(&std::getenv), i18n::CatalogueLanguages()));
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(texts.Get(i18n::TextId::ProductName)),
                    QString::fromStdString(texts.Get(i18n::TextId::NeedsX11Session)), QMessageBox::Ok);
    box.exec();
}

}  // namespace qt
