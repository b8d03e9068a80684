// The marker's layer-shell surface alone, for the Wayland end-to-end cases: the real marker peer on
// the program's own compositor connection, with a marker form and its distance label as the program
// makes them. Lines on standard input say what the form does; each is answered "ok" once done:
//   place LEFT TOP WIDTH HEIGHT   the form's bounds, global logical pixels
//   pointer X Y                   the form placed by the program's rule beside a pointer there, on the
//                                 output that holds it, at its present size
//   ellipse WIDTH HEIGHT          the elliptic shape
//   color RRGGBB                  the fill colour (000000 is none)
//   label TEXT | nolabel          the distance label shown with the text, or hidden
//   outputs                       prints each output's logical area as "output LEFT TOP WIDTH HEIGHT"
//   protocolerror                 asks the compositor for a layer surface in a layer that does not
//                                 exist, which ends the connection with a protocol error
//   quit
// Exit code 3 when the compositor offers no layer shell, 2 when there is no compositor.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <sstream>
#include <string>

#include "backends/linux/qt/qt_toolkit.h"
#include "backends/linux/wayland/connection.h"
#include "forms/application.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "locator/poll_rules.h"
#include "tests/fake/files_only_platform.h"

namespace {

forms::FormDesign MainDesign() {
    forms::FormDesign design;
    design.caption = "main";
    design.border = forms::BorderStyle::None;
    return design;
}

// As the program's marker form is designed.
forms::FormDesign MarkerDesign() {
    forms::FormDesign design;
    design.caption = "Form2";
    design.bounds = {0, 0, 50, 50};
    design.border = forms::BorderStyle::None;
    design.color = forms::clBlack;
    design.blackIsTransparent = true;
    return design;
}

class Driver {
  public:
    Driver(forms::Form& marker, forms::Label& label, qt::wayland::Connection& connection)
        : marker_(marker), label_(label), connection_(connection) {}

    // Returns false at the end.
    bool Run(const std::string& line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "quit") return false;
        if (command == "place") {
            forms::Rect bounds;
            words >> bounds.left >> bounds.top >> bounds.width >> bounds.height;
            marker_.SetBounds(bounds);
        } else if (command == "pointer") {
            forms::Point pointer;
            words >> pointer.x >> pointer.y;
            const forms::Rect& bounds = marker_.Bounds();
            const forms::Point topLeft =
                locator::PlaceMarker({bounds.width, bounds.height}, pointer,
                                     connection_.OutputAreaAt(pointer).value_or(forms::Rect{}));
            marker_.SetBounds({topLeft.x, topLeft.y, bounds.width, bounds.height});
        } else if (command == "ellipse") {
            int width = 0;
            int height = 0;
            words >> width >> height;
            marker_.SetEllipticRegion(width, height);
        } else if (command == "color") {
            std::string hex;
            words >> hex;
            marker_.SetColor(static_cast<forms::Color>(std::stoul(hex, nullptr, 16)));
        } else if (command == "label") {
            std::string text;
            std::getline(words >> std::ws, text);
            label_.SetCaption(text);
            label_.SetVisible(true);
        } else if (command == "nolabel") {
            label_.SetVisible(false);
        } else if (command == "outputs") {
            for (const forms::Rect& area : connection_.OutputAreas())
                std::printf("output %d %d %d %d\n", area.left, area.top, area.width, area.height);
        } else if (command == "protocolerror") {
            wl_surface* surface = wl_compositor_create_surface(connection_.Compositor());
            constexpr std::uint32_t kNoSuchLayer = 99;
            zwlr_layer_shell_v1_get_layer_surface(connection_.LayerShell(), surface, nullptr, kNoSuchLayer,
                                                  "quillmark-test");
            connection_.Flush();
        } else if (!command.empty()) {
            std::printf("unknown %s\n", command.c_str());
        }
        std::printf("ok %s\n", command.c_str());
        std::fflush(stdout);
        return true;
    }

  private:
    forms::Form& marker_;
    forms::Label& label_;
    qt::wayland::Connection& connection_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const auto connection = qt::wayland::Connection::Open();
    if (!connection) {
        std::fputs("no Wayland compositor\n", stderr);
        return 2;
    }
    if (!connection->OffersLayerShell()) {
        std::fputs("the compositor offers no layer shell\n", stderr);
        return 3;
    }
    qt::QtToolkit toolkit;
    toolkit.UseLayerShellMarker(connection.get());
    fake::FilesOnlyPlatform system;
    {
        forms::Application app(toolkit, system);
        forms::Form* mainForm = nullptr;
        app.CreateForm(mainForm, MainDesign());
        forms::Form* marker = nullptr;
        app.CreateForm(marker, MarkerDesign());
        forms::Label label(*marker, {10, 30, 0, 0}, forms::BoldFont(12, forms::clBlue), "0", forms::clYellow);
        label.SetVisible(false);
        marker->Show();

        Driver driver(*marker, label, *connection);
        // Read as it comes, so that no line waits in a buffer while the loop sleeps.
        QSocketNotifier input(0, QSocketNotifier::Read);
        std::string pending;
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char chunk[4096];
            const ssize_t got = read(0, chunk, sizeof chunk);
            if (got <= 0) {
                input.setEnabled(false);
                QApplication::quit();
                return;
            }
            pending.append(chunk, static_cast<std::size_t>(got));
            for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!driver.Run(line)) {
                    input.setEnabled(false);
                    QApplication::quit();
                    return;
                }
            }
        });
        std::printf("ready\n");
        std::fflush(stdout);
        QApplication::exec();
    }
    return 0;
}
