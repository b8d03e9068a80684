// The program's KWin script loader and its helper service against a fake KWin that numbers and runs
// scripts as KWin 5.27 and 6 do, on a private session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QProcess>
#include <QVariant>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "backends/linux/helper/helper_reports.h"
#include "backends/linux/helper/kwin/kwin_script.h"
#include "platform/compositor_helper.h"
#include "tests/linux/fake_kwin_scripting.h"

namespace {

using fake::FakeKWinScripting;
using Generation = FakeKWinScripting::Generation;
using Evaluation = FakeKWinScripting::Evaluation;

const QString kOurs = QStringLiteral("quillmark-reporter");
const QString kOurFile = QStringLiteral("/usr/share/quillmark/kwin/quillmark-reporter.js");
constexpr int kHelloLimitMs = 300;

bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Settle(int ms) {
    WaitFor([] { return false; }, ms);
}

// The program's side as it runs on Plasma: its service, and the loader told of each Hello.
struct Program {
    explicit Program() {
        reports.Publish();
        reports.OnHello([this](bool sameVersion) { script.HelperGreeted(sameVersion); });
    }
    qt::HelperReports reports{QStringLiteral("org.kde.KWin")};
    qt::KWinScript script{kOurFile, kHelloLimitMs};
};

// `another` loads a script of another name and runs it, as System Settings does when the user turns
// one on.
void LoadAnother(FakeKWinScripting& kwin, const QString& name) {
    kwin.loadScript(QStringLiteral("/usr/share/kwin/scripts/%1/contents/code/main.js").arg(name), name);
    kwin.start();
}

struct OrderCase {
    const char* what;
    Generation generation;
    int othersAfterOurs;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.what;
}

class LoadOrders : public ::testing::TestWithParam<OrderCase> {};

// Ours loaded, other scripts loaded after it, then ours loaded again (each measuring switch does):
// KWin gives the new script the number of one still loaded, and `run` reaches that one.
TEST_P(LoadOrders, ReloadedScriptRunsWhateverNumberKWinGivesIt) {
    const OrderCase& c = GetParam();
    FakeKWinScripting kwin(qgetenv("DBUS_SESSION_BUS_ADDRESS"), c.generation, kOurFile);
    Program program;
    program.script.Load();
    ASSERT_TRUE(WaitFor([&] { return program.script.Running(); })) << "the first load";
    for (int i = 0; i < c.othersAfterOurs; ++i) LoadAnother(kwin, QStringLiteral("other%1").arg(i));
    program.script.Load();
    EXPECT_FALSE(program.script.Running());
    EXPECT_TRUE(WaitFor([&] { return program.script.Running(); })) << "the reload";
    EXPECT_EQ(kwin.Loaded(kOurs), 1);
    EXPECT_EQ(kwin.RunningCount(kOurs), 1);
    program.script.Load();
    EXPECT_TRUE(WaitFor([&] { return program.script.Running(); })) << "a second reload";
    EXPECT_EQ(kwin.RunningCount(kOurs), 1);
}

INSTANTIATE_TEST_SUITE_P(KWin, LoadOrders,
                         ::testing::Values(OrderCase{"KWin 6 alone", Generation::KWin6, 0},
                                           OrderCase{"KWin 6, one after", Generation::KWin6, 1},
                                           OrderCase{"KWin 6, two after", Generation::KWin6, 2},
                                           OrderCase{"KWin 5 alone", Generation::KWin5, 0},
                                           OrderCase{"KWin 5, one after", Generation::KWin5, 1}),
                         [](const auto& param) { return std::to_string(param.index); });

TEST(KWinLoader, ScriptOfAKilledRunIsReplacedByOneThatRuns) {
    FakeKWinScripting kwin(qgetenv("DBUS_SESSION_BUS_ADDRESS"), Generation::KWin6, kOurFile);
    kwin.loadScript(QStringLiteral("/old/quillmark-reporter.js"), kOurs);
    LoadAnother(kwin, QStringLiteral("other"));
    Program program;
    program.script.Load();
    EXPECT_TRUE(WaitFor([&] { return program.script.Running(); }));
    EXPECT_EQ(kwin.Loaded(kOurs), 1);
}

TEST(KWinLoader, ScriptThatNeverSaysHelloIsTriedAFewTimesThenGivenUp) {
    FakeKWinScripting kwin(qgetenv("DBUS_SESSION_BUS_ADDRESS"), Generation::KWin6, kOurFile);
    kwin.SetEvaluation(Evaluation::Throws);
    Program program;
    testing::internal::CaptureStderr();
    program.script.Load();
    Settle(kHelloLimitMs * 8);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(program.script.Running());
    EXPECT_EQ(kwin.LoadCalls(), 3);
    EXPECT_NE(said.find("KWin loaded the program's script, but it does not run"), std::string::npos) << said;
}

TEST(KWinLoader, ScriptOfAnotherVersionIsSaidAndUnloaded) {
    FakeKWinScripting kwin(qgetenv("DBUS_SESSION_BUS_ADDRESS"), Generation::KWin6, kOurFile);
    kwin.SetEvaluation(Evaluation::SaysHelloOfAnotherVersion);
    Program program;
    testing::internal::CaptureStderr();
    program.script.Load();
    const bool unloaded = WaitFor([&] { return kwin.LoadCalls() == 1 && kwin.Loaded(kOurs) == 0; });
    Settle(kHelloLimitMs * 3);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(program.script.Running());
    EXPECT_EQ(kwin.LoadCalls(), 1) << "not tried again";
    const std::string expected = "speaks version " + std::to_string(platform::kHelperInterfaceVersion + 1) +
                                 " of the program's interface, the program version " +
                                 std::to_string(platform::kHelperInterfaceVersion);
    EXPECT_NE(said.find(expected), std::string::npos) << said;
}

// A call to the program's service from `bus`; the error's name, or "" for a reply.
QString Call(QDBusConnection bus, const char* method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(platform::kHelperService), QString::fromLatin1(platform::kHelperPath),
        QString::fromLatin1(platform::kHelperInterface), QString::fromLatin1(method));
    call.setArguments(arguments);
    QDBusMessage reply;
    bool done = false;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [&](QDBusPendingCallWatcher* w) {
        reply = w->reply();
        done = true;
        w->deleteLater();
    });
    WaitFor([&] { return done; });
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
}

struct CallCase {
    const char* method;
    QVariantList arguments;
    const char* errorFromCompositor;  // after its Hello; "" when carried out
};

// Another process of the user is refused every call; the compositor's connection after its Hello only
// numbers in range.
TEST(HelperService, OnlyTheGreetedCompositorIsHeardAndOnlyInRange) {
    FakeKWinScripting kwin(qgetenv("DBUS_SESSION_BUS_ADDRESS"), Generation::KWin6, kOurFile);
    Program program;
    QDBusConnection stranger = QDBusConnection::connectToBus(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "stranger");
    const QString denied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
    const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(Call(kwin.Bus(), "KeyPressed", {QStringLiteral("F2")}), denied) << "before the Hello";
    EXPECT_EQ(Call(stranger, "Hello", {platform::kHelperInterfaceVersion, QStringLiteral("x")}), denied);
    EXPECT_EQ(Call(kwin.Bus(), "Hello", {platform::kHelperInterfaceVersion, QStringLiteral("test")}),
              QString());
    const CallCase cases[] = {
        {"KeyPressed", {QStringLiteral("F2")}, ""},
        {"KeyPressed", {QStringLiteral("F13")}, "InvalidArgs"},
        {"PointerMoved", {100, -200}, ""},
        {"PointerMoved", {2147483647, 0}, "InvalidArgs"},
        {"OutputsChanged", {QStringLiteral("0 0 1280 800")}, ""},
        {"OutputsChanged", {QStringLiteral("2147483000 0 1000 800")}, "InvalidArgs"},
        {"PointerShown", {false}, ""},
        {"WantedKeys", {}, ""},
        {"KeyTitle", {QStringLiteral("F2")}, ""},
    };
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(Call(stranger, c.method, c.arguments), denied);
        const QString expected = *c.errorFromCompositor
                                     ? (QString(c.errorFromCompositor) == "InvalidArgs" ? invalid : denied)
                                     : QString();
        EXPECT_EQ(Call(kwin.Bus(), c.method, c.arguments), expected);
    }
    platform::KeySet f2;
    f2.Add(platform::Key::F2);
    EXPECT_TRUE(program.reports.TakePresses() == f2) << "only the compositor's press";
    EXPECT_EQ(program.reports.Pointer(), (forms::Point{100, -200}));
    EXPECT_EQ(program.reports.Outputs(), (std::vector<forms::Rect>{{0, 0, 1280, 800}}));
    QDBusConnection::disconnectFromBus("stranger");
}

// A helper that can take and give back keys while it runs follows the program's signal.
TEST(HelperService, NewWantedKeysAreSignalledOncePerChange) {
    FakeKWinScripting kwin(qgetenv("DBUS_SESSION_BUS_ADDRESS"), Generation::KWin6, kOurFile);
    Program program;
    fake::SignalRecorder recorder;
    ASSERT_TRUE(kwin.Bus().connect(QString(), QString::fromLatin1(platform::kHelperPath),
                                   QString::fromLatin1(platform::kHelperInterface),
                                   QStringLiteral("WantedKeysChanged"), &recorder, SLOT(Record(QString))));
    platform::KeySet keys;
    keys.Add(platform::Key::F2);
    keys.Add(platform::Key::Escape);
    program.reports.SetWanted(keys);
    program.reports.SetWanted(keys);
    program.reports.SetWanted({});
    EXPECT_TRUE(WaitFor([&] { return recorder.seen.size() >= 2; }));
    Settle(100);
    EXPECT_EQ(recorder.seen, (QStringList{QStringLiteral("F2 Escape"), QString()}));
}

}  // namespace

// A private session bus for the whole run, before Qt's first look at it.
int main(int argc, char** argv) {
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus.waitForReadyRead(5000)) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    bus.terminate();
    bus.waitForFinished(2000);
    return result;
}
