#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/geometry.h"
#include "forms/peers.h"

namespace forms {

// A child control of a form. Controls are created in their tab order.
class Control {
  public:
    Control(Form& parent, Rect bounds, Font font);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& Parent() { return parent_; }
    const Form& Parent() const { return parent_; }
    const Rect& Bounds() const { return bounds_; }
    void SetBounds(Rect bounds);
    void SetPosition(Point topLeft) { SetBounds({topLeft.x, topLeft.y, bounds_.width, bounds_.height}); }
    int Width() const { return bounds_.width; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    const Font& ControlFont() const { return font_; }
    void SetFontColor(Color color);

  protected:
    friend class Form;  // tells its visible controls as it is about to show
    // Called just before a visible control comes into sight: its form being shown, or the control
    // made visible on a visible form.
    virtual void ComingIntoSight() {}

    void Attach(std::unique_ptr<Peer> peer) { peer_ = std::move(peer); }
    void Notify(Prop what) {
        if (peer_) peer_->Changed(what);
    }
    // Runs a user-reported event under the application's error policy.
    void Guarded(const std::function<void()>& handler);

    Rect bounds_;

  private:
    Form& parent_;
    Font font_;
    bool visible_ = true;
    std::unique_ptr<Peer> peer_;
};

// A text label. With auto size its width and height follow its caption, the left edge fixed. The
// caption is measured only when its size is needed: as the label comes into sight, when the width
// is asked for, or at once while it is in sight. A program whose text stays hidden loads no font.
class Label : public Control {
  public:
    Label(Form& parent, Rect bounds, Font font, std::string caption, Color background, bool opaque = true);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    Color Background() const { return background_; }
    bool Opaque() const { return opaque_; }
    // The colour behind the caption: its own when opaque, the form's otherwise.
    Color PaintColor() const { return opaque_ ? background_ : Parent().BackColor(); }
    // The caption's width, measured now if it has not been yet.
    int Width();

    std::function<void()> OnClick;
    std::function<void(Point)> OnMouseMove;

    void UserClick();
    void UserMouseMove(Point at);

  private:
    void ComingIntoSight() override;
    bool InSight() const { return Visible() && Parent().Visible(); }
    void FitToText();

    bool fitted_ = false;
    std::string caption_;
    Color background_;
    bool opaque_;
    LabelPeer* labelPeer_ = nullptr;
};

struct TrackBarDesign {
    int min = 0;
    int max = 10;
    int position = 0;
    int lineSize = 1;
    int pageSize = 2;
    int tickFrequency = 1;
};

// A horizontal slider. A program-set position is clamped and reported only when it moves;
// every scroll action of the user is reported, even one that leaves the position in place.
class TrackBar : public Control {
  public:
    TrackBar(Form& parent, Rect bounds, TrackBarDesign design);

    const TrackBarDesign& Design() const { return design_; }
    int Position() const { return position_; }
    void SetPosition(int position);

    std::function<void()> OnChange;

    void UserScrolled(int position);

  private:
    TrackBarDesign design_;
    int position_;
};

// A titled group of radio buttons laid out in columns, filled column by column. A program-set
// index is clamped to -1..count-1; a click is reported when the selection moves to an item, by the
// program or by the user, but not when it stays or is cleared.
class RadioGroup : public Control {
  public:
    RadioGroup(Form& parent, Rect bounds, Font font, std::string caption, std::vector<std::string> items,
               int columns, int itemIndex);

    const std::string& Caption() const { return caption_; }
    const std::vector<std::string>& Items() const { return items_; }
    int Columns() const { return columns_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);

    // Where each item's button goes, in the form's coordinates: rows and columns filled column by
    // column, evenly spaced below the caption, which takes captionHeight pixels of the box.
    std::vector<Rect> ItemPlaces(int captionHeight) const;

    std::function<void()> OnClick;

    void UserSelected(int index);

  private:
    std::string caption_;
    std::vector<std::string> items_;
    int columns_;
    int itemIndex_;
};

class Button : public Control {
  public:
    Button(Form& parent, Rect bounds, Font font, std::string caption);
    const std::string& Caption() const { return caption_; }
    std::function<void()> OnClick;
    void UserClick();

  private:
    std::string caption_;
};

// A picture from the program's resources, scaled into its box or drawn at its own size and clipped.
class Image : public Control {
  public:
    Image(Form& parent, Rect bounds, std::string resourceName, bool stretch);
    const std::string& ResourceName() const { return resourceName_; }
    bool Stretch() const { return stretch_; }

  private:
    std::string resourceName_;
    bool stretch_;
};

}  // namespace forms
