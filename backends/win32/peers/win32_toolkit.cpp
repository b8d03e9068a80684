/*
 * Creates the Win32 peer for each forms component and keeps the lists that peers and window
 * procedures use to find each other. The constructor sets up the common controls and registers the
 * window classes before any peer makes a window. Form windows enter the list through AddForm and
 * leave through RemoveForm, and the main form's window is remembered while it exists. Tray icon
 * peers register themselves, and notifications and shell restarts reach them through the owner
 * window and icon id.
 */
#include "backends/win32/peers/win32_toolkit.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "backends/win32/peers/peer_button.h"
#include "backends/win32/peers/peer_form.h"
#include "backends/win32/peers/peer_image.h"
#include "backends/win32/peers/peer_label.h"
#include "backends/win32/peers/peer_popup_menu.h"
#include "backends/win32/peers/peer_radio_group.h"
#include "backends/win32/peers/peer_trackbar.h"
#include "backends/win32/peers/peer_tray_icon.h"
#include "backends/win32/base/peer_window.h"
#include "forms/controls.h"
#include "forms/form.h"

namespace win32 {

namespace {

// Shared icons belong to the system; they stay valid for the life of the process.
HICON SharedMainIcon(HINSTANCE instance, int size) {
    return static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_SHARED));
}

}  // namespace

Win32Toolkit::Win32Toolkit(HINSTANCE instance)
    : instance_(instance), taskbarCreatedMessage_(::RegisterWindowMessageW(L"TaskbarCreated")) {
    // ICC_BAR_CLASSES covers the trackbar; this must run before any peer creates such a control.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    // Both form classes share one window procedure and the program icon at the system's large and
    // small sizes.
    for (const wchar_t* name : {FormWindow::kMainClassName, FormWindow::kClassName}) {
        classes_.push_back(std::make_unique<RegisteredClass>(
            instance, name, &FormWindow::WindowProc, SharedMainIcon(instance, ::GetSystemMetrics(SM_CXICON)),
            SharedMainIcon(instance, ::GetSystemMetrics(SM_CXSMICON))));
    }
    // Labels and images are registered with their own procedures and are given no icons.
    classes_.push_back(
        std::make_unique<RegisteredClass>(instance, LabelWindow::kClassName, &LabelWindow::WindowProc));
    classes_.push_back(
        std::make_unique<RegisteredClass>(instance, ImageWindow::kClassName, &ImageWindow::WindowProc));
}

Win32Toolkit::~Win32Toolkit() = default;

std::unique_ptr<forms::FormPeer> Win32Toolkit::CreateFormPeer(forms::Form& form) {
    // The form window receives the current main window, which is null until the main form's window
    // has been added.
    return std::make_unique<FormWindow>(*this, form, mainWindow_);
}

std::unique_ptr<forms::LabelPeer> Win32Toolkit::CreateLabelPeer(forms::Label& label) {
    // Controls are built inside their parent form's window, so that form's peer must already be
    // registered, or WindowOf throws.
    return std::make_unique<LabelWindow>(WindowOf(label.Parent()), label);
}

std::unique_ptr<forms::Peer> Win32Toolkit::CreateTrackBarPeer(forms::TrackBar& trackBar) {
    return std::make_unique<TrackBarPeer>(WindowOf(trackBar.Parent()), trackBar);
}

std::unique_ptr<forms::Peer> Win32Toolkit::CreateRadioGroupPeer(forms::RadioGroup& group) {
    return std::make_unique<RadioGroupPeer>(WindowOf(group.Parent()), group);
}

std::unique_ptr<forms::Peer> Win32Toolkit::CreateButtonPeer(forms::Button& button) {
    return std::make_unique<ButtonPeer>(WindowOf(button.Parent()), button);
}

std::unique_ptr<forms::Peer> Win32Toolkit::CreateImagePeer(forms::Image& image) {
    return std::make_unique<ImageWindow>(WindowOf(image.Parent()), image);
}

std::unique_ptr<forms::PopupMenuPeer> Win32Toolkit::CreatePopupMenuPeer(forms::PopupMenu& menu) {
    return std::make_unique<PopupMenuPeer>(*this, menu);
}

std::unique_ptr<forms::TrayIconPeer> Win32Toolkit::CreateTrayIconPeer(forms::TrayIcon& icon) {
    return std::make_unique<TrayIconPeer>(*this, icon);
}

// Forms are matched by object identity; a form whose window was never added, or was already
// removed, is a logic error.
FormWindow& Win32Toolkit::WindowOf(const forms::Form& form) const {
    const auto found = std::find_if(forms_.begin(), forms_.end(),
                                    [&form](FormWindow* window) { return &window->Form() == &form; });
    if (found == forms_.end()) throw std::logic_error("a form without its window");
    return **found;
}

void Win32Toolkit::AddForm(FormWindow& window) {
    forms_.push_back(&window);
    // The main window is what WakeUp posts to and what EndOnQuit reaches the application through.
    if (window.Form().IsMainForm()) mainWindow_ = &window;
}

void Win32Toolkit::RemoveForm(FormWindow& window) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), &window), forms_.end());
    // Clearing the pointer keeps WakeUp and EndOnQuit from using a destroyed window.
    if (mainWindow_ == &window) mainWindow_ = nullptr;
}

FormWindow* Win32Toolkit::FormOfWindow(HWND window) const {
    const auto found = std::find_if(forms_.begin(), forms_.end(),
                                    [window](FormWindow* form) { return form->Handle() == window; });
    // Null for any window that is not one of our forms, such as a message box.
    return found == forms_.end() ? nullptr : *found;
}

void Win32Toolkit::RemoveTrayIcon(TrayIconPeer& icon) {
    // Called from the tray peer's destructor, so the list holds no destroyed peer.
    trayIcons_.erase(std::remove(trayIcons_.begin(), trayIcons_.end(), &icon), trayIcons_.end());
}

void Win32Toolkit::OnTrayNotification(HWND owner, UINT iconId, UINT mouseMessage) {
    for (TrayIconPeer* icon : trayIcons_) {
        // Only the first matching icon gets the event; a notification that matches none is
        // dropped.
        if (icon->Matches(owner, iconId)) {
            icon->OnNotification(mouseMessage);
            return;
        }
    }
}

void Win32Toolkit::OnTaskbarCreated(HWND owner) {
    // Each peer checks for itself that it was added and that this is its owner, so calling this
    // for every form window re-adds each icon once.
    for (TrayIconPeer* icon : trayIcons_) icon->Restore(owner);
}

}  // namespace win32
