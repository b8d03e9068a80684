/*
 * Paints the marker form into an image and sends it in D-Bus signals to the GNOME Shell extension
 * that shows it. MarkerChannel holds the per-output scales the extension reports and is the object
 * that emits the signals. ShellMarkerPeer reacts to form changes through Show, which hides the
 * marker, only moves it, or repaints it at the scale of the output under its top-left corner. The
 * outputs list and the scales list are matched by index.
 */
#include "backends/linux/helper/gnome/shell_marker.h"

#include <QDBusConnection>
#include <QImage>
#include <QPainter>

#include "backends/linux/qt/marker_look.h"
#include "backends/linux/qt/qt_toolkit.h"

namespace qt::gnome {

namespace {

constexpr int kLargestScale = 4;

// Half-open on the right and bottom, so a point on the shared edge of two side-by-side outputs
// belongs to the right one.
bool Contains(const forms::Rect& area, forms::Point at) {
    return at.x >= area.left && at.x < area.left + area.width && at.y >= area.top &&
           at.y < area.top + area.height;
}

}  // namespace

bool MarkerChannel::Publish() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() &&
           bus.registerObject(QStringLiteral("/Helper/Marker"), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
}

int MarkerChannel::ScaleOf(std::size_t output) const {
    // An index past the last reported scale, which covers every index before any report, counts as
    // 1.
    return output < scales_.size() ? scales_[output] : 1;
}

void MarkerChannel::SetOutputScales(const QString& scales) {
    scales_.clear();
    for (const QString& part : scales.split(QLatin1Char(';'))) {
        bool whole = false;
        // Fractional scales are painted at the next whole one; the shell scales that down.
        const double value = part.toDouble(&whole);
        // The flag only says the part reads as a number. 1.5 gives 2.49 and is painted at 2, and 2
        // gives 2.99 and stays 2. A value of 0.5, 5, or an empty part gives 1.
        const int scale = whole && value >= 1 && value <= kLargestScale ? static_cast<int>(value + 0.99) : 1;
        scales_.push_back(scale);
    }
}

ShellMarkerPeer::ShellMarkerPeer(QtToolkit& toolkit, MarkerChannel& channel, forms::Form& form,
                                 std::function<std::vector<forms::Rect>()> outputs)
    : toolkit_(toolkit),
      channel_(channel),
      form_(form),
      outputs_(std::move(outputs)),
      canvas_(std::make_unique<QWidget>()) {
    canvas_->setFont(FontOf(form.Design().font));
    canvas_->resize(form.Bounds().width, form.Bounds().height);
    toolkit_.AddHost(*this);
    // The first Show paints the marker and sends it at once.
    Show(true);
}

ShellMarkerPeer::~ShellMarkerPeer() {
    toolkit_.RemoveHost(*this);
    if (shown_) Q_EMIT channel_.MarkerHidden();
}

void ShellMarkerPeer::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Bounds: {
            const QSize size(form_.Bounds().width, form_.Bounds().height);
            const bool resized = canvas_->size() != size;
            canvas_->resize(size);
            // A move that keeps the same size repaints only if the output's scale differs;
            // otherwise just MarkerPlaced is sent.
            Show(resized);
            break;
        }
        case forms::Prop::Visible:
        case forms::Prop::BackColor:
            Show(true);
            break;
        default:
            break;
    }
}

void ShellMarkerPeer::SetEllipticRegion(int width, int height) {
    ellipse_ = forms::Size{width, height};
    Show(true);
}

forms::Point ShellMarkerPeer::CentredPosition() {
    const std::vector<forms::Rect> areas = outputs_();
    if (areas.empty()) return {};
    const forms::Rect& area = areas.front();
    const forms::Rect& bounds = form_.Bounds();
    // Centred on the first output: a 200 by 100 marker on a 1920 by 1080 output at 0,0 goes to
    // 860,490. With no outputs the position is 0,0.
    return {area.left + (area.width - bounds.width) / 2, area.top + (area.height - bounds.height) / 2};
}

// The scale of the output that holds the marker's top-left corner.
int ShellMarkerPeer::ScaleAt(const forms::Rect& bounds) const {
    const std::vector<forms::Rect> areas = outputs_();
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (Contains(areas[i], {bounds.left, bounds.top})) return channel_.ScaleOf(i);
    }
    // A corner outside every output takes the first output's scale.
    return channel_.ScaleOf(0);
}

void ShellMarkerPeer::Show(bool repaint) {
    // The marker is hidden while the session is away, and MarkerHidden is sent only if the
    // extension was showing it.
    const bool visible = form_.Visible() && !toolkit_.SessionAway();
    if (!visible) {
        if (shown_) Q_EMIT channel_.MarkerHidden();
        shown_ = false;
        return;
    }
    const forms::Rect& bounds = form_.Bounds();
    const int scale = ScaleAt(bounds);
    if (shown_ && !repaint && scale == shownScale_) {
        Q_EMIT channel_.MarkerPlaced(bounds.left, bounds.top);
        return;
    }
    const forms::Size size{bounds.width, bounds.height};
    // The image is sized in device pixels: a 120 by 40 marker at scale 2 is 240 by 80 pixels at 4
    // bytes each, so 76800 bytes.
    QImage image(size.width * scale, size.height * scale, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter is scoped so that it finishes before the image's bits are copied.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        PaintMarkerLook(painter, form_, *canvas_, ellipse_, size, toolkit_.SessionAway());
    }
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()),
                            static_cast<qsizetype>(image.sizeInBytes()));
    Q_EMIT channel_.MarkerShown(bounds.left, bounds.top, size.width, size.height, scale, pixels);
    shown_ = true;
    shownScale_ = scale;
}

}  // namespace qt::gnome
