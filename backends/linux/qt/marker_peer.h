#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "backends/linux/qt/child_host.h"
#include "backends/linux/wayland/connection.h"
#include "backends/linux/wayland/layer_surface.h"
#include "forms/form.h"
#include "forms/peers.h"

namespace qt {
class QtToolkit;
}

namespace qt::wayland {

// The marker on a Wayland compositor with the layer shell: the form's bounds (global logical
// coordinates, placed by the program's rule on the pointer's output) become an output and margins
// from its corner. Each look (the elliptic shape, the flash colour, the distance label) is painted
// into a transparent buffer; black is no colour, as on X11. The label stays a Qt widget on a canvas
// that is never shown, and is drawn from there, so its text looks as it does on X11.
class MarkerPeer final : public forms::FormPeer, public ChildHost {
  public:
    // Nothing when the compositor offers no layer shell; the caller then makes a Qt window.
    static std::unique_ptr<MarkerPeer> Create(QtToolkit& toolkit, Connection& connection, forms::Form& form);
    ~MarkerPeer() override;
    MarkerPeer(const MarkerPeer&) = delete;
    MarkerPeer& operator=(const MarkerPeer&) = delete;

    void Changed(forms::Prop what) override;
    void SetEllipticRegion(int width, int height) override;
    // The overlay layer stands above every window already, and the surface never takes the focus.
    void MakeTopmostNoActivate() override {}
    void BringToFront() override {}
    void SetForeground() override {}
    forms::Point CentredPosition() override;

    const forms::Form& Form() const override { return form_; }
    QWidget* Widget() const override { return canvas_.get(); }
    QFont FontFor(const forms::Font& font) const override { return FontOf(font); }
    void ChildChanged() override { Show(true); }
    void ChildRepainted() override { Show(true); }
    void SessionChanged() override { Show(true); }

  private:
    MarkerPeer(QtToolkit& toolkit, Connection& connection, forms::Form& form);
    // Places the surface where the form's bounds say, painting it anew when asked.
    void Show(bool repaint);
    bool ShowsAnything() const;
    void Paint(QPainter& painter, forms::Size size) const;

    QtToolkit& toolkit_;
    Connection& connection_;
    forms::Form& form_;
    std::unique_ptr<QWidget> canvas_;  // the parent of the label's widget
    std::optional<forms::Size> ellipse_;
    // Only while something is to be seen: nothing is mapped in between.
    std::unique_ptr<LayerSurface> surface_;
};

}  // namespace qt::wayland
