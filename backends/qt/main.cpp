#include <qguiapplication_platform.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/program.h"
#include "backends/qt/bus_probe.h"
#include "backends/qt/process_setup.h"
#include "backends/qt/qt_platform.h"
#include "backends/qt/qt_toolkit.h"
#include "backends/qt/session_check.h"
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

// Tells the user why the program cannot run here: on standard error always, in a box where an X
// display lets one show and the user started the program.
int RefuseSession(qt::SessionKind kind, int argc, char** argv) {
    std::fputs(qt::NotX11Message(kind).c_str(), stderr);
    if (kind == qt::SessionKind::NoDisplay || StartedAtLogon(argc, argv) || !qt::X11DisplayAnswers(nullptr))
        return qt::kNotX11ExitCode;
    QApplication application(argc, argv);
    // No platform without X: the box speaks the environment's language (Settei.ini is not read).
    const i18n::Texts texts(
        i18n::ChooseLanguage(i18n::PosixLanguagePreferences(&std::getenv), i18n::CatalogueLanguages()));
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(texts.Get(i18n::TextId::ProductName)),
                    QString::fromStdString(texts.Get(i18n::TextId::NeedsX11Session)), QMessageBox::Ok);
    box.exec();
    return qt::kNotX11ExitCode;
}

std::string DisplayName() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

}  // namespace

int main(int argc, char** argv) {
    qt::PrepareQtEnvironment();
    qt::SessionManagerKeptOut sessionManagerKeptOut;
    const qt::SessionKind session = qt::DetectSession();
    if (session != qt::SessionKind::X11) return RefuseSession(session, argc, argv);

    // Qt's tray icon asks the session bus on this thread: a bus that does not answer at once (still
    // starting, or wedged) is kept from Qt, and only the screen-saver watch waits for it.
    const std::string sessionBus = qt::SessionBusAddress();
    if (!sessionBus.empty() && qt::ProbeBus(sessionBus, qt::kBusAnswerAtStart) != qt::BusProbe::Answers)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication application(argc, argv);
    sessionManagerKeptOut.Restore();
    QApplication::setQuitOnLastWindowClosed(false);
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
    qt::QtPlatform system(x11->display(), DisplayName(), sessionBus);
    qt::QtToolkit toolkit;
    toolkit.SetSessionAway(system.SessionAway());
    system.OnSessionAwayChanged([&toolkit](bool away) { toolkit.SetSessionAway(away); });
    qt::ReleaseStartupMemorySoon();
    return RunQuillmark(toolkit, system);
}
