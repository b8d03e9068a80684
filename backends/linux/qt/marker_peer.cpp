#include "backends/linux/qt/marker_peer.h"

#include <algorithm>

#include "backends/linux/qt/marker_look.h"
#include "backends/linux/qt/qt_toolkit.h"
#include "backends/linux/wayland/output_rules.h"

namespace qt::wayland {

std::unique_ptr<MarkerPeer> MarkerPeer::Create(QtToolkit& toolkit, Connection& connection,
                                               forms::Form& form) {
    if (!connection.OffersLayerShell() || connection.Outputs().empty()) return nullptr;
    return std::unique_ptr<MarkerPeer>(new MarkerPeer(toolkit, connection, form));
}

MarkerPeer::MarkerPeer(QtToolkit& toolkit, Connection& connection, forms::Form& form)
    : toolkit_(toolkit), connection_(connection), form_(form), canvas_(std::make_unique<QWidget>()) {
    canvas_->setFont(FontOf(form.Design().font));
    canvas_->resize(form.Bounds().width, form.Bounds().height);
    toolkit_.AddHost(*this);
    // A shown marker follows its outputs: a new layout can put its place on another output.
    connection_.OnOutputsChanged([this] { Show(true); });
    Show(true);
}

MarkerPeer::~MarkerPeer() {
    connection_.OnOutputsChanged({});
    toolkit_.RemoveHost(*this);
}

void MarkerPeer::Changed(forms::Prop what) {
    switch (what) {
        case forms::Prop::Bounds: {
            const QSize size(form_.Bounds().width, form_.Bounds().height);
            const bool resized = canvas_->size() != size;
            canvas_->resize(size);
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

void MarkerPeer::SetEllipticRegion(int width, int height) {
    ellipse_ = forms::Size{width, height};
    Show(true);
}

forms::Point MarkerPeer::CentredPosition() {
    const std::vector<forms::Rect> areas = connection_.OutputAreas();
    if (areas.empty()) return {};
    const forms::Rect& area = areas.front();
    const forms::Rect& bounds = form_.Bounds();
    return {area.left + (area.width - bounds.width) / 2, area.top + (area.height - bounds.height) / 2};
}

// Something of the marker is to be seen: a colour, or the distance label.
bool MarkerPeer::ShowsAnything() const {
    if (!form_.Visible() || toolkit_.SessionAway()) return false;
    if (form_.BackColor() != forms::clBlack) return true;
    const QList<QWidget*> children = canvas_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(),
                       [](const QWidget* child) { return !child->isHidden(); });
}

// A move within one output is new margins; another output takes a surface of its own. While nothing is
// to be seen there is no surface at all: a mapped overlay, even a transparent one, can keep the
// compositor from showing a full-screen window directly.
void MarkerPeer::Show(bool repaint) {
    if (connection_.Lost()) return;
    if (!ShowsAnything()) {
        surface_.reset();
        return;
    }
    const std::vector<const Output*> outputs = connection_.Outputs();
    std::vector<forms::Rect> areas;
    for (const Output* output : outputs) areas.push_back(output->Area());
    const forms::Rect& bounds = form_.Bounds();
    const std::optional<OutputPlacement> placement = PlaceOnOutput(areas, bounds);
    if (!placement) {
        surface_.reset();
        return;
    }
    const Output& output = *outputs[placement->output];
    if (surface_ && (surface_->Closed() || surface_->OutputName() != output.Name())) surface_.reset();
    const forms::Size size{bounds.width, bounds.height};
    if (!surface_) {
        surface_ =
            LayerSurface::Create(connection_, output, size, placement->margin,
                                 [this](QPainter& painter, forms::Size shown) { Paint(painter, shown); });
        return;
    }
    surface_->Update(size, placement->margin, repaint);
}

void MarkerPeer::Paint(QPainter& painter, forms::Size size) const {
    PaintMarkerLook(painter, form_, *canvas_, ellipse_, size, toolkit_.SessionAway());
}

}  // namespace qt::wayland
