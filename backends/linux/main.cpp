#include <qguiapplication_platform.h>

#include <QAccessible>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/program.h"
#include "backends/linux/bus/bus_names.h"
#include "backends/linux/bus/bus_probe.h"
#include "backends/linux/helper/gnome/shell_extension.h"
#include "backends/linux/helper/gnome/shell_marker.h"
#include "backends/linux/helper/gnome/top_bar_door.h"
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
#include "backends/linux/x11/x11_session.h"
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
void ShowRefusalBox(i18n::TextId text = i18n::TextId::NeedsX11Session) {
    const i18n::Texts texts(
        i18n::ChooseLanguage(i18n::PosixLanguagePreferences(&std::getenv), i18n::CatalogueLanguages()));
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(texts.Get(i18n::TextId::ProductName)),
                    QString::fromStdString(texts.Get(text)), QMessageBox::Ok);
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

// Plasma on Wayland without what it needs: said on standard error, and in a box unless the desktop
// started the program at logon.
int RefusePlasma(bool startedAtLogon) {
    std::fputs(qt::NotX11Message(qt::SessionKind::KdeWayland).c_str(), stderr);
    if (!startedAtLogon) ShowRefusalBox();
    return qt::kNotX11ExitCode;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// At logon KWin may still be coming up when the autostart entry starts the program.
constexpr int kKWinWaitAtLogonMs = 15000;

// How long a session that needs the session bus waits for one that accepts connections and does not
// answer yet (one still starting, or busy) before it gives up.
constexpr std::chrono::seconds kSessionBusWait{15};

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
    if (!qt::KWinOnSessionBus(startedAtLogon ? kKWinWaitAtLogonMs : 0) || script.isEmpty())
        return RefusePlasma(startedAtLogon);
    // Published on the bus as part of being the one copy (HelperPlatform::AcquireSingleInstance),
    // before the first poll loads the script.
    qt::HelperReports reports(QStringLiteral("org.kde.KWin"));
    qt::KWinScript kwin(script);
    reports.OnHello([&kwin](bool sameVersion) { kwin.HelperGreeted(sameVersion); });
    qt::TerminationWatch terminated([&kwin] {
        if (kwin.EverLoaded()) kwin.Unload();
    });
    // The script asks for the keys when it starts, so new keys mean loading it again.
    qt::HelperPlatform system(display, EnvironmentValue("WAYLAND_DISPLAY"), sessionBus, reports,
                              [&kwin] { kwin.Load(); });
    // KWin lists the script's shortcuts under the program's name in the program's language.
    reports.SetKeyTitlePrefix(QString::fromStdString(ChooseTexts(system).Get(i18n::TextId::ProductName)));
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

// At logon GNOME Shell is up before it starts the autostart entries; a little wait covers a shell that
// restarts.
constexpr int kShellWaitAtLogonMs = 5000;

// Where the extension cannot run in this shell: the reason on standard error, and a box unless the
// program was started at logon.
int RefuseOnGnome(const char* reason, i18n::TextId text, bool startedAtLogon) {
    std::fprintf(stderr, "quillmark: %s\n", reason);
    if (!startedAtLogon) ShowRefusalBox(text);
    return qt::kNotX11ExitCode;
}

// GNOME on Wayland: the windows through Xwayland; the pointer, the keys and the monitors from the
// program's GNOME Shell extension, which reports to the program's own D-Bus service and shows the
// marker that the program paints.
int RunOnGnome(_XDisplay* display, const std::string& sessionBus, bool startedAtLogon) {
    if (!qt::NameOnSessionBus(QStringLiteral("org.gnome.Shell"), startedAtLogon ? kShellWaitAtLogonMs : 0)) {
        std::fputs(qt::NotX11Message(qt::SessionKind::GnomeWayland).c_str(), stderr);
        if (!startedAtLogon) ShowRefusalBox();
        return qt::kNotX11ExitCode;
    }
    switch (qt::gnome::PrepareExtension()) {
        case qt::gnome::ExtensionStanding::Running:
            break;
        case qt::gnome::ExtensionStanding::NeedsNewLogin:
            return RefuseOnGnome(
                "the GNOME Shell extension was switched on for the next login; log out and in once.",
                i18n::TextId::GnomeExtensionNewLogin, startedAtLogon);
        case qt::gnome::ExtensionStanding::ExtensionsOff:
            return RefuseOnGnome("GNOME Shell's extensions are switched off (disable-user-extensions).",
                                 i18n::TextId::GnomeExtensionsOff, startedAtLogon);
        case qt::gnome::ExtensionStanding::Broken:
            return RefuseOnGnome("GNOME Shell could not load the program's extension.",
                                 i18n::TextId::GnomeExtensionBroken, startedAtLogon);
        case qt::gnome::ExtensionStanding::ShellNotAnswering:
            std::fputs(qt::NotX11Message(qt::SessionKind::GnomeWayland).c_str(), stderr);
            if (!startedAtLogon) ShowRefusalBox();
            return qt::kNotX11ExitCode;
    }
    // Published on the bus as part of being the one copy (HelperPlatform::AcquireSingleInstance).
    qt::HelperReports reports(QStringLiteral("org.gnome.Shell"));
    qt::gnome::MarkerChannel marker;
    marker.Publish();
    // The extension follows the keys as they change (WantedKeysChanged).
    qt::HelperPlatform system(display, EnvironmentValue("WAYLAND_DISPLAY"), sessionBus, reports, {});
    qt::QtToolkit toolkit;
    toolkit.UseMarkerPeers([&marker, &reports](qt::QtToolkit& owner, forms::Form& form) {
        return std::make_unique<qt::gnome::ShellMarkerPeer>(owner, marker, form,
                                                            [&reports] { return reports.Outputs(); });
    });
    // Where no tray shows the program's icon, the extension shows it in the top bar.
    qt::gnome::TopBarDoor door([&toolkit] { return toolkit.TrayMenu(); }, toolkit.Doors());
    door.Publish();
    toolkit.SetSessionAway(system.SessionAway());
    system.OnSessionAwayChanged([&toolkit](bool away) { toolkit.SetSessionAway(away); });
    qt::ReleaseStartupMemorySoon();
    return RunQuillmark(toolkit, system);
}

// The sessions the program runs in, each with what makes its platform and its marker. A session that
// needs the session bus (its helper reports over it) waits for a silent one; the others keep a silent
// bus from Qt, and only their screen-saver watch waits for it.
struct Session {
    qt::SessionKind kind;
    int (*run)(_XDisplay* display, const std::string& sessionBus, bool startedAtLogon);
    bool needsSessionBus;
};

constexpr Session kSessions[] = {
    {qt::SessionKind::X11, RunOnX11, false},
    {qt::SessionKind::KdeWayland, RunOnKWin, true},
    {qt::SessionKind::GnomeWayland, RunOnGnome, true},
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
    qt::SessionKind session = qt::DetectSession([](const char* name) { return std::getenv(name); },
                                                [] { return qt::X11DisplayAnswers(nullptr); });
    const bool helperSession =
        session == qt::SessionKind::KdeWayland || session == qt::SessionKind::GnomeWayland;
    if (helperSession && !qt::X11DisplayAnswers(nullptr)) {
        std::fputs(qt::NotX11Message(session).c_str(), stderr);
        return qt::kNotX11ExitCode;
    }
    const Session* supported = FindSession(session);
    if (!supported) return RefuseSession(session, argc, argv);

    // Qt's tray icon asks the session bus on this thread, and would wait as long as a bus that does
    // not answer (still starting, or wedged) stays silent.
    const std::string sessionBus = qt::SessionBusAddress();
    std::optional<qt::SessionBusKeptFromQt> sessionBusKeptOut;
    if (supported->needsSessionBus) {
        const auto waiting = [] {
            std::fputs("quillmark: the session bus does not answer yet; waiting for it.\n", stderr);
        };
        if (!qt::BusAnswersWithin(sessionBus, kSessionBusWait, waiting)) {
            if (StartedAtLogon(argc, argv)) return RefusePlasma(true);
            const qt::SessionBusKeptFromQt keptOut;
            QApplication application(argc, argv);
            return RefusePlasma(false);
        }
    } else if (!sessionBus.empty() &&
               qt::ProbeBus(sessionBus, qt::kBusAnswerAtStart) == qt::BusProbe::Silent) {
        sessionBusKeptOut.emplace();
    }
    QApplication application(argc, argv);
    sessionManagerKeptOut.Restore();
    if (sessionBusKeptOut) sessionBusKeptOut->Restore();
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
