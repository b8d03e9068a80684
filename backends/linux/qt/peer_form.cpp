#include "backends/linux/qt/peer_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include "backends/linux/qt/qt_toolkit.h"
#include "forms/application.h"

namespace qt {

namespace {

// Override-redirect keeps the window manager's frame away: a frame would catch the clicks that the
// empty input shape lets through, and could activate the window.
Qt::WindowFlags FlagsOf(FormKind kind) {
    switch (kind) {
        case FormKind::Marker:
            return Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::WindowTransparentForInput;
        case FormKind::Borderless:
            return Qt::Window | Qt::FramelessWindowHint;
        case FormKind::Dialog:
            return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint;
        case FormKind::Main:
        case FormKind::Sizeable:
            break;
    }
    return Qt::Window;
}

QColor ToQColor(forms::Color color) {
    return {forms::RedOf(color), forms::GreenOf(color), forms::BlueOf(color)};
}

}  // namespace

FormWindow::FormWindow(FormWidget& peer) : peer_(peer) {}

void FormWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(peer_.Form().BackColor()));
}

// The title bar's close button asks the form; it hides itself or stays.
void FormWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    peer_.Form().UserClose();
}

// A form hidden and shown again reappears where the user left it.
void FormWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (peer_.Kind() == FormKind::Dialog || peer_.Kind() == FormKind::Sizeable) {
        peer_.Form().UserMoved({pos().x(), pos().y()});
    }
}

void FormWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    peer_.Form().UserMouseMove({at.x(), at.y()});
}

FormWidget::FormWidget(QtToolkit& toolkit, forms::Form& form)
    : toolkit_(toolkit), form_(form), kind_(form.Kind()), window_(std::make_unique<FormWindow>(*this)) {
    toolkit_.AddForm(*this);
    window_->setWindowFlags(FlagsOf(kind_));
    window_->setWindowTitle(QString::fromStdString(form.Caption()));
    window_->setFont(FontFor(form.Design().font));
    window_->setMouseTracking(true);
    if (kind_ == FormKind::Marker) {
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    }
    ApplyBounds();
    if (kind_ == FormKind::Marker) PaintMarker();
}

FormWidget::~FormWidget() {
    toolkit_.RemoveForm(*this);
}

bool FormWidget::TakesBoxes() const {
    return (kind_ == FormKind::Dialog || kind_ == FormKind::Sizeable) && window_->isVisible();
}

QFont FontOf(const forms::Font& font) {
    QFont chosen;
    if (font.face != forms::kSystemUiFace) {
        chosen.setFamilies({QString::fromStdString(font.face), QStringLiteral("IPAPGothic"),
                            QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                            QStringLiteral("Droid Sans Fallback")});
    }
    chosen.setPixelSize(font.pixelHeight);
    chosen.setBold(font.bold);
    chosen.setUnderline(font.underline);
    return chosen;
}

void FormWidget::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Caption:
            window_->setWindowTitle(QString::fromStdString(form_.Caption()));
            break;
        case forms::Prop::Bounds:
            ApplyBounds();
            break;
        case forms::Prop::Visible:
            ApplyVisible();
            break;
        case forms::Prop::BackColor:
            if (kind_ == FormKind::Marker) {
                ApplyShape();
                PaintMarker();
                break;
            }
            window_->update();
            break;
        case forms::Prop::Cursor:
            ApplyCursor();
            break;
        default:
            break;
    }
}

void FormWidget::ApplyBounds() {
    const forms::Rect& bounds = form_.Bounds();
    window_->move(bounds.left, bounds.top);
    if (kind_ == FormKind::Dialog) {
        window_->setFixedSize(bounds.width, bounds.height);
    } else {
        window_->resize(bounds.width, bounds.height);
    }
    if (kind_ == FormKind::Marker) {
        if (surface_) surface_->Resize(window_->size());
        ApplyShape();
    }
}

void FormWidget::ApplyVisible() {
    switch (kind_) {
        case FormKind::Main:
            return;
        case FormKind::Marker:
            ApplyShape();
            return;
        case FormKind::Borderless:
            window_->setVisible(form_.Visible());
            return;
        case FormKind::Dialog:
        case FormKind::Sizeable:
            break;
    }
    if (!form_.Visible()) {
        window_->hide();
        return;
    }
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

// What shows of the marker: the ellipse, less whatever is black. Black is the form's colour at rest,
// so then only its children (the distance label) remain. Nothing to show means no window at all,
// because an empty mask would mean no mask. Nor is it shown while the session is away: X would let it
// stand above a screen saver or lock screen.
void FormWidget::ApplyShape() {
    const QRegion& outline = Outline();
    const QRegion shown = form_.BackColor() != forms::clBlack ? outline : outline.intersected(ChildrenArea());
    if (!form_.Visible() || shown.isEmpty() || toolkit_.SessionAway()) {
        window_->hide();
        return;
    }
    if (window_->mask() != shown) window_->setMask(shown);
    if (!window_->isVisible()) window_->show();
}

const QRegion& FormWidget::Outline() {
    const QSize windowSize = window_->size();
    if (outline_.isEmpty() || ellipse_ != outlineEllipse_ || windowSize != outlineWindowSize_) {
        outline_ = ellipse_ ? QRegion(QRect(QPoint(0, 0), *ellipse_), QRegion::Ellipse)
                            : QRegion(QRect(QPoint(0, 0), windowSize));
        outlineEllipse_ = ellipse_;
        outlineWindowSize_ = windowSize;
    }
    return outline_;
}

void FormWidget::ChildChanged() {
    if (kind_ != FormKind::Marker) return;
    ApplyShape();
    PaintMarker();
}

QRegion FormWidget::ChildrenArea() const {
    QRegion area;
    for (const QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(window_.get())) area += child->geometry();
    }
    return area;
}

// A plain colour is the server's to fill; with the distance label on it, Qt paints the lot, at once,
// since a later update would wake the loop once more to paint.
void FormWidget::PaintMarker() {
    // Made with the window, and made again should Qt ever make the window anew (its children went
    // with the old one).
    const auto window = static_cast<std::uint32_t>(window_->winId());
    if (window != surfaceParent_) {
        surface_.reset();
        surface_ = MarkerSurface::Create(window, window_->size());
        surfaceParent_ = window;
    }
    if (surface_ && ChildrenArea().isEmpty()) {
        surface_->Fill(form_.BackColor());
        return;
    }
    if (surface_) surface_->Hide();
    if (window_->isVisible()) window_->repaint();
}

void FormWidget::SessionChanged() {
    if (kind_ == FormKind::Marker) ApplyShape();
}

void FormWidget::ApplyCursor() {
    if (form_.FormCursor() == forms::Cursor::HandPoint) {
        window_->setCursor(Qt::PointingHandCursor);
    } else {
        window_->unsetCursor();
    }
}

void FormWidget::SetEllipticRegion(int width, int height) {
    ellipse_ = QSize(width, height);
    ApplyShape();
}

// Override-redirect windows (menus, tooltips) can land above the marker; raising it again is cheap.
void FormWidget::MakeTopmostNoActivate() {
    if (window_->isVisible()) window_->raise();
}

void FormWidget::BringToFront() {
    window_->raise();
    if (kind_ == FormKind::Dialog || kind_ == FormKind::Sizeable) window_->activateWindow();
}

void FormWidget::SetForeground() {
    if (window_->isVisible()) window_->activateWindow();
}

forms::Point FormWidget::CentredPosition() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 0, 0);
    const forms::Rect& bounds = form_.Bounds();
    return {area.left() + (area.width() - bounds.width) / 2,
            area.top() + (area.height() - bounds.height) / 2};
}

}  // namespace qt
