// The Linux edition with one probe, for the poll benchmark (bench/linux_poll_bench.sh): every poll
// reads the pointer once, and each read is stamped. After QM_BENCH_SECONDS the program ends
// itself through its menu's end command and writes the stamps (microseconds, one a line) to the file
// named by QM_BENCH_LOG.
#include <qguiapplication_platform.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app/program.h"
#include "backends/linux/qt/qt_toolkit.h"
#include "backends/linux/startup/process_setup.h"
#include "backends/linux/x11/qt_platform.h"

namespace {

double NowMicroseconds() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class StampingPlatform final : public qt::QtPlatform {
  public:
    using QtPlatform::QtPlatform;

    platform::PointerReading ReadPointer() override {
        const double now = NowMicroseconds();
        stamps_.push_back(now);
        if (now - stamps_.front() >= seconds_ * 1e6 && !ending_ && mainForm) {
            ending_ = true;
            mainForm->MenuEndClick();
        }
        return QtPlatform::ReadPointer();
    }

    void Write(const char* path) const {
        if (!path) return;
        if (std::FILE* out = std::fopen(path, "w")) {
            for (const double stamp : stamps_) std::fprintf(out, "%.0f\n", stamp);
            std::fclose(out);
        }
    }

  private:
    std::vector<double> stamps_;
    double seconds_ = std::getenv("QM_BENCH_SECONDS") ? std::atof(std::getenv("QM_BENCH_SECONDS")) : 60.0;
    bool ending_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    qt::PrepareQtEnvironment();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display()) return 2;
    const char* display = std::getenv("DISPLAY");
    StampingPlatform system(x11->display(), display ? display : "");
    qt::QtToolkit toolkit;
    qt::ReleaseStartupMemorySoon();
    const int code = RunQuillmark(toolkit, system);
    system.Write(std::getenv("QM_BENCH_LOG"));
    return code;
}
