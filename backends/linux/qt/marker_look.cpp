/*
 * Paints the marker into a caller's buffer: it clips to the ellipse or the full rectangle, fills
 * with the form's colour, then draws the controls that sit on the canvas.
 */
#include "backends/linux/qt/marker_look.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace qt {

void PaintMarkerLook(QPainter& painter, const forms::Form& form, QWidget& canvas,
                     std::optional<forms::Size> ellipse, forms::Size size, bool sessionAway) {
    if (!form.Visible() || sessionAway) return;
    // With an ellipse the clip takes its size. Otherwise the clip is the whole painted size.
    const forms::Size shape = ellipse.value_or(size);
    QPainterPath outline;
    if (ellipse) {
        outline.addEllipse(QRectF(0, 0, shape.width, shape.height));
    } else {
        outline.addRect(QRectF(0, 0, shape.width, shape.height));
    }
    painter.setClipPath(outline);
    const forms::Color color = form.BackColor();
    // Black counts as no colour, and the buffer is left as it came.
    if (color != forms::clBlack) {
        painter.fillRect(QRectF(0, 0, size.width, size.height),
                         QColor(forms::RedOf(color), forms::GreenOf(color), forms::BlueOf(color)));
    }
    // Without DrawWindowBackground the canvas's own background is not painted, so only the fill
    // lies under the controls, which are drawn after the clip is set.
    canvas.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

}  // namespace qt
