#include "forms/menu.h"

#include "forms/application.h"
#include "forms/form.h"

namespace forms {

PopupMenu::PopupMenu(Form& owner, std::vector<MenuItem*> items)
    : owner_(owner), items_(std::move(items)), peer_(owner.App().Kit().CreatePopupMenuPeer(*this)) {}

PopupMenu::~PopupMenu() = default;

// A menu that an ending closed chose nothing, whatever the peer reports.
void PopupMenu::Popup(Point at) {
    if (owner_.App().Ending()) return;
    const int chosen = peer_->Track(at);
    owner_.App().ModalLoopEnded();
    if (owner_.App().Ending()) return;
    if (chosen < 0 || chosen >= static_cast<int>(items_.size())) return;
    MenuItem& item = *items_[static_cast<std::size_t>(chosen)];
    if (item.OnClick && owner_.App().AcceptsCommands()) owner_.App().HandleEvent(item.OnClick);
}

}  // namespace forms
