#include "backends/linux/helper/kwin/kwin_settings_watch.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/kwin_settings.h"

namespace qt {

namespace {

const QString kFileName = QStringLiteral("kwinrc");

// The first file that sets it, the user's before the system's; KWin's default where none does.
platform::XwaylandEavesdrops ReadSetting() {
    for (const QString& path : QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, kFileName)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = file.readAll();
        const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
        if (const auto setting = platform::ReadXwaylandEavesdrops(view)) return *setting;
    }
    return platform::XwaylandEavesdrops::None;
}

}  // namespace

// The folder tells when the file is made, removed or replaced (KWin and System Settings write a new
// file and rename it over the old one); the file itself when it is written in place.
KWinSettingsWatch::KWinSettingsWatch(std::function<void()> changed)
    : changed_(std::move(changed)), reach_(platform::KeysReachXwayland(ReadSetting())) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    userFile_ = folder + QLatin1Char('/') + kFileName;
    if (QFileInfo::exists(folder)) watcher_.addPath(folder);
    if (QFileInfo::exists(userFile_)) watcher_.addPath(userFile_);
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &watcher_, [this] { Reread(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &watcher_, [this] { Reread(); });
}

void KWinSettingsWatch::Reread() {
    // A file replaced by another is no longer watched.
    if (!watcher_.files().contains(userFile_) && QFileInfo::exists(userFile_)) watcher_.addPath(userFile_);
    const bool reach = platform::KeysReachXwayland(ReadSetting());
    if (reach == reach_) return;
    reach_ = reach;
    if (changed_) changed_();
}

}  // namespace qt
