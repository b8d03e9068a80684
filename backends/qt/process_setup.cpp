/*
 * Sets Qt's environment before QApplication exists, hides SESSION_MANAGER while it is built until
 * Restore or the destructor puts it back, and trims the heap on the loop's first turn.
 */
#include "backends/qt/process_setup.h"

#include <malloc.h>

#include <QByteArray>
#include <QTimer>
#include <cstdlib>

namespace qt {

void PrepareQtEnvironment() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_NO_GLIB", "1");
}

// Runs on the first turn of the message loop, after start-up.
void ReleaseStartupMemorySoon() {
    QTimer::singleShot(0, [] { malloc_trim(0); });
}

SessionManagerKeptOut::SessionManagerKeptOut() {
    if (const char* address = std::getenv("SESSION_MANAGER")) {
        address_ = address;
        unsetenv("SESSION_MANAGER");
    }
}

SessionManagerKeptOut::~SessionManagerKeptOut() {
    Restore();
}

void SessionManagerKeptOut::Restore() {
    // Restores only once: the saved address is cleared, so the destructor after an explicit
    // Restore does nothing.
    if (!address_) return;
    setenv("SESSION_MANAGER", address_->c_str(), 1);
    address_.reset();
}

}  // namespace qt
