/*
 * Creates the Qt peers for the forms layer and keeps lists of the live form widgets, child hosts
 * and popup menus, filled by the Add calls and emptied by the Remove calls. Controls find their
 * parent through WidgetOf or HostOf, so a form's widget or host must be registered before its
 * controls are made. The message loop is Qt's: ProcessMessages drains it, WaitForInput sleeps in
 * it, and WakeUp ends that sleep.
 */
#include "backends/linux/qt/qt_toolkit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <algorithm>
#include <stdexcept>

#include "backends/linux/qt/door_watch.h"
#include "backends/linux/qt/marker_peer.h"
#include "backends/linux/qt/peer_controls.h"
#include "backends/linux/qt/peer_form.h"
#include "backends/linux/qt/peer_menu.h"
#include "forms/controls.h"
#include "forms/form.h"

namespace qt {

// Single-shot, so each wait arms one wake; precise, so it fires at the asked millisecond without a
// coarse timer's slack.
QtToolkit::QtToolkit() {
    wakeTimer_.setSingleShot(true);
    wakeTimer_.setTimerType(Qt::PreciseTimer);
}

QtToolkit::~QtToolkit() = default;

std::unique_ptr<forms::FormPeer> QtToolkit::CreateFormPeer(forms::Form& form) {
    // A set marker factory wins over the layer shell. Other kinds of form skip both. When
    // MarkerPeer::Create gives nothing, the marker becomes a Qt window too.
    if (markerPeers_ && form.Kind() == forms::FormKind::Marker) return markerPeers_(*this, form);
    if (layerShell_ && form.Kind() == forms::FormKind::Marker) {
        if (auto marker = wayland::MarkerPeer::Create(*this, *layerShell_, form)) return marker;
    }
    return std::make_unique<FormWidget>(*this, form);
}

std::unique_ptr<forms::LabelPeer> QtToolkit::CreateLabelPeer(forms::Label& label) {
    // Only labels go through HostOf, so they may sit on a host that is no Qt window; the other
    // controls need the parent's FormWidget.
    return std::make_unique<LabelPeer>(HostOf(label.Parent()), label);
}

std::unique_ptr<forms::Peer> QtToolkit::CreateTrackBarPeer(forms::TrackBar& trackBar) {
    return std::make_unique<TrackBarPeer>(WidgetOf(trackBar.Parent()), trackBar);
}

std::unique_ptr<forms::Peer> QtToolkit::CreateRadioGroupPeer(forms::RadioGroup& group) {
    return std::make_unique<RadioGroupPeer>(WidgetOf(group.Parent()), group);
}

std::unique_ptr<forms::Peer> QtToolkit::CreateButtonPeer(forms::Button& button) {
    return std::make_unique<ButtonPeer>(WidgetOf(button.Parent()), button);
}

std::unique_ptr<forms::Peer> QtToolkit::CreateImagePeer(forms::Image& image) {
    return std::make_unique<ImagePeer>(WidgetOf(image.Parent()), image);
}

std::unique_ptr<forms::PopupMenuPeer> QtToolkit::CreatePopupMenuPeer(forms::PopupMenu& menu) {
    return std::make_unique<PopupMenuPeer>(*this, menu);
}

std::unique_ptr<forms::TrayIconPeer> QtToolkit::CreateTrayIconPeer(forms::TrayIcon& icon) {
    return std::make_unique<TrayIconPeer>(*this, icon);
}

// Matches by the form's address; an unregistered form throws instead of returning.
FormWidget& QtToolkit::WidgetOf(const forms::Form& form) const {
    const auto found = std::find_if(forms_.begin(), forms_.end(),
                                    [&form](FormWidget* widget) { return &widget->Form() == &form; });
    if (found == forms_.end()) throw std::logic_error("a form without its widget");
    return **found;
}

// A registered host wins over the form's widget; with neither, WidgetOf throws.
ChildHost& QtToolkit::HostOf(const forms::Form& form) const {
    const auto found = std::find_if(hosts_.begin(), hosts_.end(),
                                    [&form](ChildHost* host) { return &host->Form() == &form; });
    if (found != hosts_.end()) return **found;
    return WidgetOf(form);
}

void QtToolkit::RemoveHost(ChildHost& host) {
    hosts_.erase(std::remove(hosts_.begin(), hosts_.end(), &host), hosts_.end());
}

void QtToolkit::AddForm(FormWidget& widget) {
    forms_.push_back(&widget);
}

void QtToolkit::RemoveForm(FormWidget& widget) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), &widget), forms_.end());
}

// The flag is set before anyone is told, so each widget, then each host, reads the new
// SessionAway().
void QtToolkit::SetSessionAway(bool away) {
    sessionAway_ = away;
    for (FormWidget* form : forms_) form->SessionChanged();
    for (ChildHost* host : hosts_) host->SessionChanged();
}

void QtToolkit::RemoveMenu(PopupMenuPeer& menu) {
    menus_.erase(std::remove(menus_.begin(), menus_.end(), &menu), menus_.end());
}

QMenu* QtToolkit::TrayMenu() const {
    // The first menu registered, not the latest.
    return menus_.empty() ? nullptr : &menus_.front()->Menu();
}

QMenu* QtToolkit::MenuOwnedBy(const forms::Form& form) const {
    PopupMenuPeer* menu = MenuPeerOwnedBy(form);
    return menu ? &menu->Menu() : nullptr;
}

PopupMenuPeer* QtToolkit::MenuPeerOwnedBy(const forms::Form& form) const {
    const auto found = std::find_if(menus_.begin(), menus_.end(),
                                    [&form](PopupMenuPeer* menu) { return menu->OwnedBy(form); });
    return found == menus_.end() ? nullptr : *found;
}

DoorWatch& QtToolkit::Doors() {
    if (!doors_) doors_ = std::make_unique<DoorWatch>(QDBusConnection::sessionBus());
    return *doors_;
}

// Dispatches what is queued now without waiting for more.
void QtToolkit::ProcessMessages() {
    // Posted events first, then one pass without WaitForMoreEvents, which returns once nothing is
    // pending.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Sleeps in the event dispatcher until an event arrives or the timer, started for the time asked,
// fires; nothing runs in between, so the program costs nothing while it waits.
void QtToolkit::WaitForInput(std::optional<std::uint32_t> timeoutMs) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;
    // With no timeout the timer stays off and only an event or WakeUp ends the wait; a timeout up
    // to LongestWaitMs() fits the timer's int.
    if (timeoutMs) wakeTimer_.start(static_cast<int>(*timeoutMs));
    dispatcher->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    // Stopped even when the wait ended early, so the timer cannot wake a later wait.
    wakeTimer_.stop();
}

void QtToolkit::WakeUp() {
    // Interrupts a WaitForInput sleeping in the dispatcher; without a dispatcher it does nothing.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

}  // namespace qt
