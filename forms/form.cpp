#include "forms/form.h"

#include <algorithm>

#include "forms/application.h"
#include "forms/controls.h"

namespace forms {

Form::Form(Application& app, FormDesign design)
    : app_(app),
      main_(app.MainForm() == nullptr),
      design_(std::move(design)),
      caption_(design_.caption),
      bounds_(design_.bounds),
      color_(design_.color),
      peer_(app.Kit().CreateFormPeer(*this)) {}

Form::~Form() = default;

FormKind Form::Kind() const {
    if (main_) return FormKind::Main;
    switch (design_.border) {
        case BorderStyle::None:
            return design_.blackIsTransparent ? FormKind::Marker : FormKind::Borderless;
        case BorderStyle::Dialog:
            return FormKind::Dialog;
        case BorderStyle::Sizeable:
            break;
    }
    return FormKind::Sizeable;
}

void Form::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    peer_->Changed(Prop::Caption);
}

void Form::SetBounds(Rect bounds) {
    if (bounds == bounds_) return;  // the marker is placed on every poll; most of them change nothing
    bounds_ = bounds;
    peer_->Changed(Prop::Bounds);
}

// The marker is told its colour on every poll of a flash; only a real change is worth a repaint.
void Form::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    peer_->Changed(Prop::BackColor);
}

void Form::SetCursor(Cursor cursor) {
    if (cursor == cursor_) return;
    cursor_ = cursor;
    peer_->Changed(Prop::Cursor);
}

void Form::SetEllipticRegion(int width, int height) {
    // The distance display reshapes the marker on every poll; most of those keep its size.
    const Size size{width, height};
    if (region_ == size) return;
    region_ = size;
    peer_->SetEllipticRegion(width, height);
}

void Form::Show() {
    if (main_) return;  // the program lives in the notification area
    if (visible_) {
        peer_->BringToFront();
        return;
    }
    if (OnShow) OnShow();
    if (!everShown_ && design_.position == FormPosition::ScreenCenter) {
        const Point centre = peer_->CentredPosition();
        bounds_.left = centre.x;
        bounds_.top = centre.y;
        peer_->Changed(Prop::Bounds);
    }
    for (Control* control : controls_)
        if (control->Visible()) control->ComingIntoSight();
    everShown_ = true;
    visible_ = true;
    peer_->Changed(Prop::Visible);
}

void Form::Release(Control& control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
}

void Form::Hide() {
    if (!visible_) return;
    visible_ = false;
    peer_->Changed(Prop::Visible);
}

void Form::Close() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (!canClose) return;
    if (IsMainForm()) {
        app_.Terminate();
    } else {
        Hide();
    }
}

// The main form is never shown, so a close that reaches it comes from outside the program.
void Form::UserClose() {
    if (main_) {
        app_.EndNow();
        return;
    }
    app_.HandleEvent([this] { Close(); });
}

void Form::UserMouseMove(Point at) {
    if (OnMouseMove) app_.HandleEvent([&] { OnMouseMove(at); });
}

void Form::UserMoved(Point topLeft) {
    bounds_.left = topLeft.x;
    bounds_.top = topLeft.y;
}

}  // namespace forms
