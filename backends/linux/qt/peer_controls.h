#pragma once

#include <QGroupBox>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "forms/controls.h"
#include "forms/peers.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QSlider;

namespace qt {

class ChildHost;
class FormWidget;

// A label drawn by itself: background, one line of text, clicks and pointer moves.
class LabelWidget final : public QWidget {
  public:
    LabelWidget(QWidget* parent, forms::Label& label);
    QString Caption() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    forms::Label& label_;
    bool pressed_ = false;
};

class LabelPeer final : public forms::LabelPeer {
  public:
    LabelPeer(ChildHost& parent, forms::Label& label);
    ~LabelPeer() override;
    void Changed(forms::Prop what) override;
    forms::Size MeasureText() override;

  private:
    ChildHost& parent_;
    forms::Label& label_;
    std::unique_ptr<LabelWidget> widget_;
};

class TrackBarPeer final : public forms::Peer {
  public:
    TrackBarPeer(FormWidget& parent, forms::TrackBar& trackBar);
    ~TrackBarPeer() override;
    void Changed(forms::Prop what) override;

  private:
    forms::TrackBar& trackBar_;
    std::unique_ptr<QSlider> slider_;
};

// A radio group's box, telling when it is first shown.
class RadioBox final : public QGroupBox {
  public:
    RadioBox(QWidget* parent, std::function<void()> firstShown);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    std::function<void()> firstShown_;
};

// The title and the buttons' places need the font, so they wait until the box is first shown.
class RadioGroupPeer final : public forms::Peer {
  public:
    RadioGroupPeer(FormWidget& parent, forms::RadioGroup& group);
    ~RadioGroupPeer() override;
    void Changed(forms::Prop what) override;

  private:
    void FirstShown();
    void Layout();
    void ShowChecked();

    forms::RadioGroup& group_;
    bool shown_ = false;
    std::unique_ptr<RadioBox> box_;
    std::unique_ptr<QButtonGroup> buttons_;
};

class ButtonPeer final : public forms::Peer {
  public:
    ButtonPeer(FormWidget& parent, forms::Button& button);
    ~ButtonPeer() override;
    void Changed(forms::Prop what) override;

  private:
    forms::Button& button_;
    std::unique_ptr<QPushButton> widget_;
};

// A picture from the program's resources; pointer moves over it stay here, as over any control.
class ImageWidget final : public QWidget {
  public:
    ImageWidget(QWidget* parent, forms::Image& image);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    forms::Image& image_;
    QPixmap picture_;
};

class ImagePeer final : public forms::Peer {
  public:
    ImagePeer(FormWidget& parent, forms::Image& image);
    ~ImagePeer() override;
    void Changed(forms::Prop what) override;

  private:
    forms::Image& image_;
    std::unique_ptr<ImageWidget> widget_;
};

}  // namespace qt
