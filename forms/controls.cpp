#include "forms/controls.h"

#include <algorithm>

#include "forms/application.h"

namespace forms {

namespace {

// The forms are designed in the Japanese face; a text in any other language reads best in the
// system's own interface face, which a Japanese face may lack the look (or the glyphs) of.
Font InFaceOfLanguage(Font font, const i18n::Texts& texts) {
    if (font.face == kUiFace && !texts.Japanese()) font.face = kSystemUiFace;
    return font;
}

}  // namespace

Control::Control(Form& parent, Rect bounds, Font font)
    : bounds_(bounds), parent_(parent), font_(InFaceOfLanguage(std::move(font), parent.App().Texts)) {
    parent_.Adopt(*this);
}

Control::~Control() {
    parent_.Release(*this);
}

void Control::SetBounds(Rect bounds) {
    if (bounds == bounds_) return;
    bounds_ = bounds;
    Notify(Prop::Bounds);
}

void Control::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    if (visible && parent_.Visible()) ComingIntoSight();
    Notify(Prop::Visible);
}

void Control::SetFontColor(Color color) {
    if (color == font_.color) return;
    font_.color = color;
    Notify(Prop::Font);
}

void Control::Guarded(const std::function<void()>& handler) {
    parent_.App().HandleEvent(handler);
}

Label::Label(Form& parent, Rect bounds, Font font, std::string caption, Color background, bool opaque)
    : Control(parent, bounds, std::move(font)),
      caption_(std::move(caption)),
      background_(background),
      opaque_(opaque) {
    auto peer = parent.App().Kit().CreateLabelPeer(*this);
    labelPeer_ = peer.get();
    Attach(std::move(peer));
}

void Label::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    fitted_ = false;
    if (InSight()) FitToText();
    Notify(Prop::Caption);
}

int Label::Width() {
    if (!fitted_) FitToText();
    return bounds_.width;
}

void Label::ComingIntoSight() {
    if (!fitted_) FitToText();
}

void Label::FitToText() {
    fitted_ = true;
    const Size size = labelPeer_->MeasureText();
    if (size.width == bounds_.width && size.height == bounds_.height) return;
    bounds_.width = size.width;
    bounds_.height = size.height;
    Notify(Prop::Bounds);
}

void Label::UserClick() {
    if (OnClick) Guarded(OnClick);
}

void Label::UserMouseMove(Point at) {
    if (OnMouseMove) Guarded([&] { OnMouseMove(at); });
}

TrackBar::TrackBar(Form& parent, Rect bounds, TrackBarDesign design)
    : Control(parent, bounds, parent.Design().font), design_(design), position_(design.position) {
    Attach(parent.App().Kit().CreateTrackBarPeer(*this));
}

void TrackBar::SetPosition(int position) {
    const int clamped = std::clamp(position, design_.min, design_.max);
    if (clamped == position_) return;
    position_ = clamped;
    Notify(Prop::Position);
    if (OnChange) OnChange();
}

void TrackBar::UserScrolled(int position) {
    position_ = std::clamp(position, design_.min, design_.max);
    if (position_ != position) Notify(Prop::Position);  // the peer shows what the user left
    if (OnChange) Guarded(OnChange);
}

RadioGroup::RadioGroup(Form& parent, Rect bounds, Font font, std::string caption,
                       std::vector<std::string> items, int columns, int itemIndex)
    : Control(parent, bounds, std::move(font)),
      caption_(std::move(caption)),
      items_(std::move(items)),
      columns_(columns),
      itemIndex_(itemIndex) {
    Attach(parent.App().Kit().CreateRadioGroupPeer(*this));
}

void RadioGroup::SetItemIndex(int index) {
    const int clamped = std::clamp(index, -1, static_cast<int>(items_.size()) - 1);
    if (clamped == itemIndex_) return;
    itemIndex_ = clamped;
    Notify(Prop::ItemIndex);
    if (clamped >= 0 && OnClick) OnClick();
}

std::vector<Rect> RadioGroup::ItemPlaces(int captionHeight) const {
    constexpr int kSideMargin = 8;
    constexpr int kBottomMargin = 4;
    std::vector<Rect> places;
    const int itemCount = static_cast<int>(items_.size());
    if (itemCount == 0) return places;
    const int columnCount = std::max(1, columns_);
    const int rows = (itemCount + columnCount - 1) / columnCount;
    const int columnWidth = std::max(0, bounds_.width - 2 * kSideMargin) / columnCount;
    const int available = std::max(0, bounds_.height - captionHeight - kBottomMargin);
    const int rowHeight = available / rows;
    const int top = bounds_.top + captionHeight + (available % rows) / 2;
    for (int item = 0; item < itemCount; ++item) {
        const int column = item / rows;
        const int row = item % rows;
        places.push_back({bounds_.left + kSideMargin + column * columnWidth, top + row * rowHeight,
                          columnWidth, rowHeight});
    }
    return places;
}

void RadioGroup::UserSelected(int index) {
    Guarded([&] { SetItemIndex(index); });
}

Button::Button(Form& parent, Rect bounds, Font font, std::string caption)
    : Control(parent, bounds, std::move(font)), caption_(std::move(caption)) {
    Attach(parent.App().Kit().CreateButtonPeer(*this));
}

void Button::UserClick() {
    if (OnClick) Guarded(OnClick);
}

Image::Image(Form& parent, Rect bounds, std::string resourceName, bool stretch)
    : Control(parent, bounds, parent.Design().font),
      resourceName_(std::move(resourceName)),
      stretch_(stretch) {
    Attach(parent.App().Kit().CreateImagePeer(*this));
}

}  // namespace forms
