#pragma once

#include <optional>

#include "forms/form.h"
#include "forms/geometry.h"

class QPainter;
class QWidget;

namespace qt {

// What X11 shows of the marker, for a peer that paints it into a buffer of its own: the ellipse (or
// the whole rectangle), filled with the form's colour unless that is black, and the visible controls,
// which sit on `canvas`. Nothing while the form is hidden or the session is away.
void PaintMarkerLook(QPainter& painter, const forms::Form& form, QWidget& canvas,
                     std::optional<forms::Size> ellipse, forms::Size size, bool sessionAway);

}  // namespace qt
