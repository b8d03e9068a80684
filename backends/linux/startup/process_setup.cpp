#include "backends/linux/startup/process_setup.h"

#include <malloc.h>

#include <QByteArray>
#include <QTimer>
#include <cstdlib>

namespace qt {

void PrepareQtEnvironment() {
    // Each of these makes Qt scale, some even with QT_ENABLE_HIGHDPI_SCALING=0 (KDE exports
    // QT_SCREEN_SCALE_FACTORS when display scaling is on). Qt reads them when the QApplication is made.
    for (const char* scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                "QT_DEVICE_PIXEL_RATIO", "QT_USE_PHYSICAL_DPI"}) {
        qunsetenv(scaling);
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_NO_GLIB", "1");
    // With shared-memory images Qt waits for the server's answer before each repaint; the marker
    // repaints at every colour change, and a plain image of its few pixels costs less than that wake.
    qputenv("QT_XCB_NO_MITSHM", "1");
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
    if (!address_) return;
    setenv("SESSION_MANAGER", address_->c_str(), 1);
    address_.reset();
}

}  // namespace qt
