#pragma once

#include <QFont>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "backends/linux/qt/child_host.h"
#include "backends/linux/x11/marker_surface.h"
#include "forms/form.h"
#include "forms/peers.h"

namespace qt {

class QtToolkit;
class FormWidget;

using forms::FormKind;

// The top-level Qt window of a form: paints the form's colour and reports the user's doings.
class FormWindow final : public QWidget {
  public:
    explicit FormWindow(FormWidget& peer);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    FormWidget& peer_;
};

// The peer of a form.
class FormWidget final : public forms::FormPeer, public ChildHost {
  public:
    FormWidget(QtToolkit& toolkit, forms::Form& form);
    ~FormWidget() override;
    FormWidget(const FormWidget&) = delete;
    FormWidget& operator=(const FormWidget&) = delete;

    forms::Form& Form() { return form_; }
    const forms::Form& Form() const override { return form_; }
    FormKind Kind() const { return kind_; }
    QWidget* Widget() const override { return window_.get(); }
    // A box shown while this form is in use belongs to it.
    bool TakesBoxes() const;
    QFont FontFor(const forms::Font& font) const override { return FontOf(font); }
    // A child shown, hidden, moved or resized: the marker's shape follows what it shows.
    void ChildChanged() override;
    // The session went away or came back: the marker hides or shows again.
    void SessionChanged() override;

    void Changed(forms::Prop what) override;
    void SetEllipticRegion(int width, int height) override;
    void MakeTopmostNoActivate() override;
    void BringToFront() override;
    void SetForeground() override;
    forms::Point CentredPosition() override;

  private:
    void ApplyBounds();
    void ApplyVisible();
    void ApplyShape();
    const QRegion& Outline();
    QRegion ChildrenArea() const;  // where the visible children are
    void PaintMarker();
    void ApplyCursor();

    QtToolkit& toolkit_;
    forms::Form& form_;
    FormKind kind_;
    std::unique_ptr<FormWindow> window_;
    std::unique_ptr<MarkerSurface> surface_;  // the marker's flash colour, where the server can fill it
    std::uint32_t surfaceParent_ = 0;         // the window it was made (or found impossible) for
    std::optional<QSize> ellipse_;
    // The outline is made again only when its ellipse or the window's size changed: the flash
    // reshapes the marker at every colour, and an ellipse region is costly to build and to compare.
    QRegion outline_;
    std::optional<QSize> outlineEllipse_;
    QSize outlineWindowSize_;
};

}  // namespace qt
