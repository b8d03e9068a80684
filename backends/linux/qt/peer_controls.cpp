/*
 * Binds each forms control to a Qt widget and keeps the two in step. Each peer builds its widget
 * at construction from the control's current font, bounds, visibility and values. After that,
 * Changed re-applies only the property it is given and ignores the rest. User input flows the
 * other way, through Qt signals or overridden events, into the control's User calls. Label and
 * image paint themselves by reading the control at paint time, and LabelPeer alone tells its
 * ChildHost when geometry or looks change, so that a host shaped by its children can follow.
 */
#include "backends/linux/qt/peer_controls.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>
#include <utility>

#include "backends/linux/qt/child_host.h"
#include "backends/linux/qt/peer_form.h"

namespace qt {

namespace {

// QColor's three-channel constructor gives an opaque colour.
QColor ToQColor(forms::Color color) {
    return {forms::RedOf(color), forms::GreenOf(color), forms::BlueOf(color)};
}

QString ToQString(const std::string& text) {
    return QString::fromStdString(text);
}

// Bounds are taken relative to the widget's Qt parent, as setGeometry expects.
void Place(QWidget& widget, const forms::Rect& bounds) {
    widget.setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

// A control with a text colour of its own keeps it however the style draws.
void SetTextColor(QWidget& widget, forms::Color color) {
    // Starting from the widget's own palette leaves every other role as the style set it.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, ToQColor(color));
    palette.setColor(QPalette::ButtonText, ToQColor(color));
    widget.setPalette(palette);
}

}  // namespace

LabelWidget::LabelWidget(QWidget* parent, forms::Label& label) : QWidget(parent), label_(label) {
    // Tracking makes Qt deliver moves with no button held, so UserMouseMove sees hovering too.
    setMouseTracking(true);
}

QString LabelWidget::Caption() const {
    return ToQString(label_.Caption());
}

void LabelWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The whole rectangle is filled with the control's colour on each paint, so no style
    // background shows through.
    painter.fillRect(rect(), ToQColor(label_.PaintColor()));
    painter.setFont(font());
    painter.setPen(ToQColor(label_.ControlFont().color));
    // Text is drawn on one line and clipped to the widget, so a caption wider than the bounds is
    // cut rather than wrapped.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQString(label_.Caption()));
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms a click; a press of any other button disarms one already pending.
    pressed_ = event->button() == Qt::LeftButton;
}

// A click is a press and a release on the label.
void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A press on the label followed by a release outside it is no click, because the release point
    // must lie within rect().
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // The flag is cleared on every release, so the next click needs a fresh press.
    pressed_ = false;
    if (click) label_.UserClick();
}

void LabelWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    label_.UserMouseMove({at.x(), at.y()});
}

LabelPeer::LabelPeer(ChildHost& parent, forms::Label& label)
    : parent_(parent), label_(label), widget_(std::make_unique<LabelWidget>(parent.Widget(), label)) {
    widget_->setFont(parent.FontFor(label.ControlFont()));
    Place(*widget_, label.Bounds());
    widget_->setVisible(label.Visible());
    // This is called after placement and visibility, so the host reads the widget's final state.
    parent_.ChildChanged();
}

LabelPeer::~LabelPeer() = default;

// Changes to geometry and visibility call ChildChanged, changes to looks only call ChildRepainted,
// and other properties are ignored.
void LabelPeer::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Bounds:
            Place(*widget_, label_.Bounds());
            parent_.ChildChanged();
            break;
        case forms::Prop::Visible:
            widget_->setVisible(label_.Visible());
            parent_.ChildChanged();
            break;
        case forms::Prop::Font:
            widget_->setFont(parent_.FontFor(label_.ControlFont()));
            widget_->update();
            parent_.ChildRepainted();
            break;
        case forms::Prop::Caption: {
            // The caption is read at paint time, so a caption change needs only an accessible-name
            // notice and a repaint.
            QAccessibleEvent changed(widget_.get(), QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
            widget_->update();
            parent_.ChildRepainted();
            break;
        }
        case forms::Prop::BackColor:
            widget_->update();
            parent_.ChildRepainted();
            break;
        default:
            break;
    }
}

// The width is the caption's advance in the widget's font, and the height is one line of that
// font, so an empty caption measures zero wide but still one line high.
forms::Size LabelPeer::MeasureText() {
    const QFontMetrics metrics(widget_->font());
    return {metrics.horizontalAdvance(ToQString(label_.Caption())), metrics.height()};
}

TrackBarPeer::TrackBarPeer(FormWidget& parent, forms::TrackBar& trackBar)
    : trackBar_(trackBar), slider_(std::make_unique<QSlider>(Qt::Horizontal, parent.Widget())) {
    const forms::TrackBarDesign& design = trackBar.Design();
    slider_->setRange(design.min, design.max);
    slider_->setSingleStep(design.lineSize);
    slider_->setPageStep(design.pageSize);
    slider_->setTickInterval(design.tickFrequency);
    slider_->setTickPosition(QSlider::TicksBelow);
    // setValue does not emit actionTriggered, so this first position is not reported back to the
    // control.
    slider_->setValue(trackBar.Position());
    Place(*slider_, trackBar.Bounds());
    slider_->setVisible(trackBar.Visible());
    // Every action of the user counts, also one that leaves the thumb in place; a position the
    // program sets is no action.
    QObject::connect(slider_.get(), &QSlider::actionTriggered,
                     [this](int /*action*/) { trackBar_.UserScrolled(slider_->sliderPosition()); });
}

TrackBarPeer::~TrackBarPeer() = default;

void TrackBarPeer::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Position:
            // This goes through setValue, which raises no action, so the program's own position is
            // never echoed back as a user scroll.
            slider_->setValue(trackBar_.Position());
            break;
        case forms::Prop::Bounds:
            Place(*slider_, trackBar_.Bounds());
            break;
        case forms::Prop::Visible:
            slider_->setVisible(trackBar_.Visible());
            break;
        default:
            break;
    }
}

RadioBox::RadioBox(QWidget* parent, std::function<void()> firstShown)
    : QGroupBox(parent), firstShown_(std::move(firstShown)) {}

void RadioBox::showEvent(QShowEvent* event) {
    // Clearing the callback before calling it means it runs once only, even when the box is hidden
    // and shown again.
    if (firstShown_) std::exchange(firstShown_, nullptr)();
    QGroupBox::showEvent(event);
}

RadioGroupPeer::RadioGroupPeer(FormWidget& parent, forms::RadioGroup& group)
    : group_(group),
      box_(std::make_unique<RadioBox>(parent.Widget(), [this] { FirstShown(); })),
      buttons_(std::make_unique<QButtonGroup>()) {
    box_->setFont(parent.FontFor(group.ControlFont()));
    SetTextColor(*box_, group.ControlFont().color);
    // Button ids are item indices from 0, so they line up with ItemIndex and with the order of
    // ItemPlaces.
    int id = 0;
    for (const std::string& item : group.Items()) {
        auto* button = new QRadioButton(ToQString(item), box_.get());  // owned by the box
        buttons_->addButton(button, id++);
    }
    Place(*box_, group.Bounds());
    ShowChecked();
    box_->setVisible(group.Visible());
    // Reported when the click leaves the button checked; the component decides whether the selection moved.
    QObject::connect(buttons_.get(), &QButtonGroup::idClicked, [this](int index) {
        // idClicked also fires for a click on the button that is already checked; the id is the
        // item's index.
        if (buttons_->button(index)->isChecked()) group_.UserSelected(index);
    });
}

RadioGroupPeer::~RadioGroupPeer() = default;

void RadioGroupPeer::FirstShown() {
    shown_ = true;
    // The title waits until now, when the box has its font on screen.
    box_->setTitle(ToQString(group_.Caption()));
    Layout();
}

void RadioGroupPeer::Layout() {
    const forms::Rect& box = group_.Bounds();
    Place(*box_, box);
    // Before the first show only the box moves, and FirstShown lays out the buttons later.
    if (!shown_) return;
    // Places are computed from the font's line height. For example, with the box at (100,50) and
    // an item placed at (108,70), the button sits at (8,20) inside the box.
    const auto places = group_.ItemPlaces(QFontMetrics(box_->font()).height());
    for (std::size_t item = 0; item < places.size(); ++item) {
        const forms::Rect& place = places[item];
        // The places are the form's; the buttons sit inside the box.
        buttons_->button(static_cast<int>(item))
            ->setGeometry(place.left - box.left, place.top - box.top, place.width, place.height);
    }
}

// Sets the marks without any report; an exclusive group cannot be left with none checked, so it is
// released for that.
void RadioGroupPeer::ShowChecked() {
    // An index that matches no id, such as -1, leaves every button unchecked.
    const int checked = group_.ItemIndex();
    const QSignalBlocker quiet(buttons_.get());
    buttons_->setExclusive(false);
    for (QAbstractButton* button : buttons_->buttons()) button->setChecked(buttons_->id(button) == checked);
    buttons_->setExclusive(true);
}

void RadioGroupPeer::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::ItemIndex:
            ShowChecked();
            break;
        case forms::Prop::Bounds:
            Layout();
            break;
        case forms::Prop::Visible:
            box_->setVisible(group_.Visible());
            break;
        case forms::Prop::Caption:
            // Before the first show FirstShown reads the caption itself, so nothing is set here.
            if (shown_) box_->setTitle(ToQString(group_.Caption()));
            break;
        default:
            break;
    }
}

ButtonPeer::ButtonPeer(FormWidget& parent, forms::Button& button)
    : button_(button), widget_(std::make_unique<QPushButton>(ToQString(button.Caption()), parent.Widget())) {
    widget_->setFont(parent.FontFor(button.ControlFont()));
    // Enter presses the button that has the focus, and no other.
    widget_->setAutoDefault(true);
    Place(*widget_, button.Bounds());
    widget_->setVisible(button.Visible());
    // clicked fires for a mouse click and for keyboard activation alike.
    QObject::connect(widget_.get(), &QPushButton::clicked, [this] { button_.UserClick(); });
}

ButtonPeer::~ButtonPeer() = default;

void ButtonPeer::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Bounds:
            Place(*widget_, button_.Bounds());
            break;
        case forms::Prop::Visible:
            widget_->setVisible(button_.Visible());
            break;
        case forms::Prop::Caption:
            widget_->setText(ToQString(button_.Caption()));
            break;
        default:
            break;
    }
}

ImageWidget::ImageWidget(QWidget* parent, forms::Image& image) : QWidget(parent), image_(image) {
    setMouseTracking(true);
}

// The picture is decoded when its window is first shown: the program may run all day without that.
void ImageWidget::paintEvent(QPaintEvent* /*event*/) {
    // The picture is loaded from the Qt resource path ":/" plus the name. A failed load leaves the
    // pixmap null, so loading is tried again on each paint.
    if (picture_.isNull()) picture_ = QPixmap(QStringLiteral(":/") + ToQString(image_.ResourceName()));
    QPainter painter(this);
    if (image_.Stretch()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Stretch scales the picture to the whole widget; otherwise it is drawn at its own size
        // from the top-left corner and clipped.
        painter.drawPixmap(rect(), picture_);
    } else {
        painter.drawPixmap(0, 0, picture_);
    }
}

void ImageWidget::mouseMoveEvent(QMouseEvent* event) {
    // Accepting the event keeps it from reaching the form window, whose mouseMoveEvent would
    // report it as a move over the form.
    event->accept();
}

ImagePeer::ImagePeer(FormWidget& parent, forms::Image& image)
    : image_(image), widget_(std::make_unique<ImageWidget>(parent.Widget(), image)) {
    Place(*widget_, image.Bounds());
    widget_->setVisible(image.Visible());
}

ImagePeer::~ImagePeer() = default;

void ImagePeer::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Bounds:
            Place(*widget_, image_.Bounds());
            // A stretched picture depends on the widget's size, so new bounds need a repaint.
            widget_->update();
            break;
        case forms::Prop::Visible:
            widget_->setVisible(image_.Visible());
            break;
        default:
            break;
    }
}

}  // namespace qt
