#pragma once

#include <QFont>

#include "forms/form.h"

class QWidget;

namespace qt {

// The peer of a form as its controls' peers see it: the widget they sit on, the font of a control,
// and a call when a control is shown, hidden, moved or resized.
class ChildHost {
  public:
    virtual ~ChildHost() = default;
    virtual const forms::Form& Form() const = 0;
    virtual QWidget* Widget() const = 0;
    virtual QFont FontFor(const forms::Font& font) const = 0;
    virtual void ChildChanged() = 0;
    // A control's text or colours changed; a host that draws its controls itself draws again.
    virtual void ChildRepainted() {}
    // The session went away or came back.
    virtual void SessionChanged() = 0;
};

// The forms are laid out for a proportional Japanese face; where it is missing, the nearest one that
// is installed keeps the captions near their designed widths.
QFont FontOf(const forms::Font& font);

}  // namespace qt
