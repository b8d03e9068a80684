#include <qguiapplication_platform.h>

#include <QAccessible>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/program.h"
#include "backends/linux/bus/bus_probe.h"
#include "backends/linux/helper/helper_reports.h"
#include "backends/linux/helper/kwin/helper_platform.h"
#include "backends/linux/helper/kwin/kwin_script.h"
#include "backends/linux/qt/label_accessible.h"
#include "backends/linux/qt/qt_toolkit.h"
#include "backends/linux/startup/process_setup.h"
#include "backends/linux/startup/session_check.h"
#include "backends/linux/startup/termination_watch.h"
#include "backends/linux/wayland/connection.h"
#include "backends/linux/x11/qt_platform.h"
#include "i18n/language_rule.h"
#include "i18n/texts.h"
#include "platform/desktop_entry.h"

namespace {

// Started by our autostart entry at logon: no one asked for the program, so a refusal shows no box.
bool StartedAtLogon(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == platform::kAutostartArgument) return true;
    }
    return false;
}

// No platform yet: the box speaks the environment's language (Settei.ini is not read).
void ShowRefusalBox() {
    const i18n::Texts texts(
        i18n::ChooseLanguage(i18n::PosixLanguagePreferences(&std::getenv), i18n::CatalogueLanguages()));
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(texts.Get(i18n::TextId::ProductName)),
                    QString::fromStdString(texts.Get(i18n::TextId::NeedsX11Session)), QMessageBox::Ok);
    box.exec();
}

// Tells the user why the program cannot run here: on standard error always, in a box where an X
// display lets one show and the user started the program.
int RefuseSession(qt::SessionKind kind, int argc, char** argv) {
    std::fputs(qt::NotX11Message(kind).c_str(), stderr);
    if (kind == qt::SessionKind::NoDisplay || StartedAtLogon(argc, argv) || !qt::X11DisplayAnswers(nullptr))
        return qt::kNotX11ExitCode;
    QApplication application(argc, argv);
    ShowRefusalBox();
    return qt::kNotX11ExitCode;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// At logon KWin may still be coming up when the autostart entry starts the program.
constexpr int kKWinWaitAtLogonMs = 15000;

// An X11 session: the pointer and the keys from the X server, the marker an X11 window.
int RunOnX11(_XDisplay* display, const std::string& sessionBus, bool /*startedAtLogon*/) {
    qt::QtPlatform system(display, EnvironmentValue("DISPLAY"), sessionBus);
    qt::QtToolkit toolkit;
    toolkit.SetSessionAway(system.SessionAway());
    system.OnSessionAwayChanged([&toolkit](bool away) { toolkit.SetSessionAway(away); });
    qt::ReleaseStartupMemorySoon();
    return RunQuillmark(toolkit, system);
}

// Plasma on Wayland: the windows through Xwayland, the pointer and the keys from the program's KWin
// script, which reports to the program's own D-Bus service.
int RunOnKWin(_XDisplay* display, const std::string& sessionBus, bool startedAtLogon) {
    const QString script = qt::KWinScript::FindScript(QCoreApplication::applicationFilePath());
    if (!qt::KWinOnSessionBus(startedAtLogon ? kKWinWaitAtLogonMs : 0) || script.isEmpty()) {
        std::fputs(qt::NotX11Message(qt::SessionKind::KdeWayland).c_str(), stderr);
        if (!startedAtLogon) ShowRefusalBox();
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
    qt::HelperPlatform system(display, EnvironmentValue("WAYLAND_DISPLAY"), sessionBus, reports,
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
    qt::SessionKind kind;
    int (*run)(_XDisplay* display, const std::string& sessionBus, bool startedAtLogon);
};

constexpr Session kSessions[] = {
    {qt::SessionKind::X11, RunOnX11},
    {qt::SessionKind::KdeWayland, RunOnKWin},
};

const Session* FindSession(qt::SessionKind kind) {
    for (const Session& session : kSessions) {
        if (session.kind == kind) return &session;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    qt::PrepareQtEnvironment();
    qt::SessionManagerKeptOut sessionManagerKeptOut;
    qt::SessionKind session = qt::DetectSession();
    if (session == qt::SessionKind::KdeWayland && !qt::X11DisplayAnswers(nullptr)) {
        std::fputs(qt::NotX11Message(session).c_str(), stderr);
        return qt::kNotX11ExitCode;
    }
    const Session* supported = FindSession(session);
    if (!supported) return RefuseSession(session, argc, argv);

    // Qt's tray icon asks the session bus on this thread: a bus that does not answer at once (still
    // starting, or wedged) is kept from Qt, and only the screen-saver watch waits for it.
    const std::string sessionBus = qt::SessionBusAddress();
    if (!sessionBus.empty() && qt::ProbeBus(sessionBus, qt::kBusAnswerAtStart) != qt::BusProbe::Answers)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication application(argc, argv);
    sessionManagerKeptOut.Restore();
    QApplication::setQuitOnLastWindowClosed(false);
    QAccessible::installFactory(qt::LabelAccessibleFactory);
    QTranslator translator;
    if (translator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&translator);
    }
    auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display()) {
        std::fputs(qt::NotX11Message(qt::SessionKind::NoDisplay).c_str(), stderr);
        return qt::kNotX11ExitCode;
    }
    return supported->run(x11->display(), sessionBus, StartedAtLogon(argc, argv));
}
