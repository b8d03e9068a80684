#include "forms/tray_icon.h"

#include "forms/application.h"
#include "forms/form.h"

namespace forms {

TrayIcon::TrayIcon(Form& owner, int id, std::string tip)
    : owner_(owner), id_(id), tip_(std::move(tip)), peer_(owner.App().Kit().CreateTrayIconPeer(*this)) {}

TrayIcon::~TrayIcon() {
    Remove();
}

void TrayIcon::Add() {
    peer_->Add();
    added_ = true;
}

void TrayIcon::Remove() {
    if (!added_) return;
    peer_->Remove();
    added_ = false;
}

void TrayIcon::UserEvent(TrayEvent event) {
    if (!owner_.App().AcceptsCommands()) return;
    if (OnEvent) owner_.App().HandleEvent([&] { OnEvent(event); });
}

}  // namespace forms
