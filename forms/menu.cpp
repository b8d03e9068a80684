#include "forms/menu.h"

#include "forms/application.h"
#include "forms/form.h"

namespace forms {

PopupMenu::PopupMenu(Form& owner, std::vector<MenuItem*> items)
    : owner_(owner), items_(std::move(items)), peer_(owner.App().Kit().CreatePopupMenuPeer(*this)) {}

PopupMenu::~PopupMenu() = default;

void PopupMenu::Popup(Point at) {
    const int chosen = peer_->Track(at);
    owner_.App().ModalLoopEnded();
    if (chosen < 0 || chosen >= static_cast<int>(items_.size())) return;
    MenuItem& item = *items_[static_cast<std::size_t>(chosen)];
    if (item.OnClick && owner_.App().AcceptsCommands()) owner_.App().HandleEvent(item.OnClick);
}

}  // namespace forms
