#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/geometry.h"
#include "forms/peers.h"

namespace forms {

class Form;

// One item of a popup menu; the caption "-" makes a separator, "&" marks the access key.
class MenuItem {
  public:
    explicit MenuItem(std::string caption, bool checked = false)
        : caption_(std::move(caption)), checked_(checked) {}

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked) { checked_ = checked; }
    bool IsSeparator() const { return caption_ == "-"; }

    std::function<void()> OnClick;

  private:
    std::string caption_;
    bool checked_;
};

// A popup menu owned by a form. Its items live in the form; the menu lists them in display order.
class PopupMenu {
  public:
    PopupMenu(Form& owner, std::vector<MenuItem*> items);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    Form& Owner() { return owner_; }
    const std::vector<MenuItem*>& Items() const { return items_; }

    // Modal: no idle event runs while it is open. The chosen item's click runs after it closes.
    void Popup(Point at);

  private:
    Form& owner_;
    std::vector<MenuItem*> items_;
    std::unique_ptr<PopupMenuPeer> peer_;
};

}  // namespace forms
