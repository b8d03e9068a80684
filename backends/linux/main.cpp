#include <qguiapplication_platform.h>

#include <QAccessible>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "backends/linux/bus/bus_probe.h"
#include "backends/linux/qt/label_accessible.h"
#include "backends/linux/startup/process_setup.h"
#include "backends/linux/startup/session_check.h"
#include "backends/linux/startup/sessions.h"
#include "backends/linux/x11/x11_session.h"
#include "platform/desktop_entry.h"

namespace {

// Started by our autostart entry at logon: no one asked for the program, so a refusal shows no box.
bool StartedAtLogon(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == platform::kAutostartArgument) return true;
    }
    return false;
}

// Tells the user why the program cannot run here: on standard error always, in a box where an X
// display lets one show and the user started the program.
int RefuseSession(qt::SessionKind kind, int argc, char** argv) {
    std::fputs(qt::NotX11Message(kind).c_str(), stderr);
    if (kind == qt::SessionKind::NoDisplay || StartedAtLogon(argc, argv) || !qt::X11DisplayAnswers(nullptr))
        return qt::kNotX11ExitCode;
    QApplication application(argc, argv);
    qt::ShowRefusalBox();
    return qt::kNotX11ExitCode;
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
    if (!qt::SessionSupported(session)) return RefuseSession(session, argc, argv);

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
    return qt::RunSession(session, {x11->display(), sessionBus, StartedAtLogon(argc, argv)});
}
