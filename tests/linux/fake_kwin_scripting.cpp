#include "tests/linux/fake_kwin_scripting.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <algorithm>

#include "platform/compositor_helper.h"

namespace fake {

FakeScript::FakeScript(FakeKWinScripting& scripting, int id, QString file, QString pluginName)
    : scripting_(scripting),
      path_(scripting.ObjectPath(id)),
      file_(std::move(file)),
      pluginName_(std::move(pluginName)) {
    registered_ = scripting_.Bus().registerObject(path_, this, QDBusConnection::ExportAllSlots);
}

FakeScript::~FakeScript() {
    if (registered_) scripting_.Bus().unregisterObject(path_);
    scripting_.Forget(this);
}

void FakeScript::run() {
    if (running_) return;
    running_ = true;
    scripting_.Evaluate(file_);
}

FakeKWinScripting::FakeKWinScripting(const QString& busAddress, Generation generation, QString programScript)
    : bus_(QDBusConnection::connectToBus(busAddress, QStringLiteral("fake-kwin"))),
      generation_(generation),
      programScript_(std::move(programScript)) {
    bus_.registerObject(QStringLiteral("/Scripting"), this, QDBusConnection::ExportAllSlots);
    bus_.registerService(QStringLiteral("org.kde.KWin"));
}

FakeKWinScripting::~FakeKWinScripting() {
    while (!scripts_.empty()) delete scripts_.back();
    bus_.unregisterService(QStringLiteral("org.kde.KWin"));
    bus_.unregisterObject(QStringLiteral("/Scripting"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-kwin"));
}

QString FakeKWinScripting::ObjectPath(int id) const {
    return generation_ == Generation::KWin6 ? QStringLiteral("/Scripting/Script%1").arg(id)
                                            : QStringLiteral("/%1").arg(id);
}

int FakeKWinScripting::Loaded(const QString& pluginName) const {
    return static_cast<int>(std::count_if(scripts_.begin(), scripts_.end(), [&](const FakeScript* s) {
        return s->PluginName() == pluginName;
    }));
}

int FakeKWinScripting::RunningCount(const QString& pluginName) const {
    return static_cast<int>(std::count_if(scripts_.begin(), scripts_.end(), [&](const FakeScript* s) {
        return s->PluginName() == pluginName && s->Running();
    }));
}

void FakeKWinScripting::Evaluate(const QString& file) {
    if (file != programScript_ || evaluation_ == Evaluation::Throws) return;
    const int version =
        platform::kHelperInterfaceVersion + (evaluation_ == Evaluation::SaysHelloOfAnotherVersion ? 1 : 0);
    QDBusMessage hello = QDBusMessage::createMethodCall(
        QString::fromLatin1(platform::kHelperService), QString::fromLatin1(platform::kHelperPath),
        QString::fromLatin1(platform::kHelperInterface), QStringLiteral("Hello"));
    hello.setArguments({version, QStringLiteral("fake KWin script")});
    bus_.asyncCall(hello);
}

void FakeKWinScripting::Forget(FakeScript* script) {
    std::erase(scripts_, script);
}

int FakeKWinScripting::loadScript(const QString& filePath, const QString& pluginName) {
    ++loadCalls_;
    if (isScriptLoaded(pluginName)) return -1;
    const int id = static_cast<int>(scripts_.size());
    scripts_.push_back(new FakeScript(*this, id, filePath, pluginName));
    return id;
}

bool FakeKWinScripting::isScriptLoaded(const QString& pluginName) const {
    return Loaded(pluginName) > 0;
}

bool FakeKWinScripting::unloadScript(const QString& pluginName) {
    for (FakeScript* script : scripts_) {
        if (script->PluginName() == pluginName) {
            script->deleteLater();
            return true;
        }
    }
    return false;
}

void FakeKWinScripting::start() {
    const std::vector<FakeScript*> scripts = scripts_;
    for (FakeScript* script : scripts) script->run();
}

}  // namespace fake
