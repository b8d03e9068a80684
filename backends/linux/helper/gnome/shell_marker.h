#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backends/linux/qt/child_host.h"
#include "forms/form.h"
#include "forms/peers.h"

namespace qt {
class QtToolkit;
}

namespace qt::gnome {

// The program's side of the marker that the GNOME Shell extension shows: the marker's pixels and
// place as D-Bus signals on /Helper/Marker of the program's service, and the monitors' scales the
// extension reports, so that the pixels are painted at the scale they are shown at. The extension
// listens only to the owner of the program's name.
class MarkerChannel final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.quillmark.Marker")

  public:
    MarkerChannel() = default;
    // Puts the object on the session bus beside the helper interface.
    bool Publish();

    // The scale of the monitor at the index of the helper's outputs (1 before a report).
    int ScaleOf(std::size_t output) const;

  Q_SIGNALS:
    // Places are in the shell's logical pixels; pixels are RGBA, premultiplied, width x height times
    // the scale, row after row.
    void MarkerShown(int x, int y, int width, int height, int scale, const QByteArray& pixels);
    void MarkerPlaced(int x, int y);
    void MarkerHidden();

  public Q_SLOTS:
    // The scales as "1;2", in the order of the outputs of OutputsChanged. A part that is no whole
    // number from 1 to 4 counts as 1.
    void SetOutputScales(const QString& scales);

  private:
    std::vector<int> scales_;
};

// The marker form's peer while the extension shows it: its looks are painted here as on X11 and sent
// as pixels; a move alone sends only the place.
class ShellMarkerPeer final : public forms::FormPeer, public ChildHost {
  public:
    // `outputs` gives the outputs as the helper reported them, to find the scale of the marker's.
    ShellMarkerPeer(QtToolkit& toolkit, MarkerChannel& channel, forms::Form& form,
                    std::function<std::vector<forms::Rect>()> outputs);
    ~ShellMarkerPeer() override;
    ShellMarkerPeer(const ShellMarkerPeer&) = delete;
    ShellMarkerPeer& operator=(const ShellMarkerPeer&) = delete;

    void Changed(forms::Prop what) override;
    void SetEllipticRegion(int width, int height) override;
    // The extension shows it above every window and it never takes the focus.
    void MakeTopmostNoActivate() override {}
    void BringToFront() override {}
    void SetForeground() override {}
    forms::Point CentredPosition() override;

    const forms::Form& Form() const override { return form_; }
    QWidget* Widget() const override { return canvas_.get(); }
    QFont FontFor(const forms::Font& font) const override { return FontOf(font); }
    void ChildChanged() override { Show(true); }
    void ChildRepainted() override { Show(true); }
    void SessionChanged() override { Show(true); }

  private:
    void Show(bool repaint);
    int ScaleAt(const forms::Rect& bounds) const;

    QtToolkit& toolkit_;
    MarkerChannel& channel_;
    forms::Form& form_;
    std::function<std::vector<forms::Rect>()> outputs_;
    std::unique_ptr<QWidget> canvas_;
    std::optional<forms::Size> ellipse_;
    bool shown_ = false;
    int shownScale_ = 0;
};

}  // namespace qt::gnome
