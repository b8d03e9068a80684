#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/win32/base/gdi_objects.h"
#include "forms/toolkit.h"

namespace win32 {

class FormWindow;
class RegisteredClass;
class TrayIconPeer;

// The components drawn as Win32 windows and common controls, the thread's message loop and the
// system's message boxes.
class Win32Toolkit final : public forms::Toolkit {
  public:
    explicit Win32Toolkit(HINSTANCE instance);
    ~Win32Toolkit() override;
    Win32Toolkit(const Win32Toolkit&) = delete;
    Win32Toolkit& operator=(const Win32Toolkit&) = delete;

    std::unique_ptr<forms::FormPeer> CreateFormPeer(forms::Form& form) override;
    std::unique_ptr<forms::LabelPeer> CreateLabelPeer(forms::Label& label) override;
    std::unique_ptr<forms::Peer> CreateTrackBarPeer(forms::TrackBar& trackBar) override;
    std::unique_ptr<forms::Peer> CreateRadioGroupPeer(forms::RadioGroup& group) override;
    std::unique_ptr<forms::Peer> CreateButtonPeer(forms::Button& button) override;
    std::unique_ptr<forms::Peer> CreateImagePeer(forms::Image& image) override;
    std::unique_ptr<forms::PopupMenuPeer> CreatePopupMenuPeer(forms::PopupMenu& menu) override;
    std::unique_ptr<forms::TrayIconPeer> CreateTrayIconPeer(forms::TrayIcon& icon) override;

    void ProcessMessages() override;
    void WaitForInput(std::optional<std::uint32_t> timeoutMs) override;
    // One less than INFINITE, which the wait would read as no time limit at all.
    std::uint32_t LongestWaitMs() const override { return INFINITE - 1; }
    void WakeUp() override;

    void ShowNotice(const std::string& title, const std::string& text) override;
    void ShowMessage(const std::string& title, const std::string& text) override;
    bool AskYesNo(const std::string& title, const std::string& text,
                  const forms::YesNoCaptions& captions) override;
    void EndModalLoops() override;

    // For the peers.
    HINSTANCE Instance() const { return instance_; }
    UINT TaskbarCreatedMessage() const { return taskbarCreatedMessage_; }
    FormWindow& WindowOf(const forms::Form& form) const;
    void AddForm(FormWindow& window);
    void RemoveForm(FormWindow& window);
    void AddTrayIcon(TrayIconPeer& icon) { trayIcons_.push_back(&icon); }
    void RemoveTrayIcon(TrayIconPeer& icon);
    void OnTrayNotification(HWND owner, UINT iconId, UINT mouseMessage);
    void OnTaskbarCreated(HWND owner);

  private:
    FormWindow* FormOfWindow(HWND window) const;
    bool HandledAsDialogKey(MSG& message) const;
    void EndOnQuit();
    // The form of ours that is in the foreground, as the owner of a box; null when none is.
    HWND BoxOwner() const;

    HINSTANCE instance_;
    UINT taskbarCreatedMessage_;
    std::vector<std::unique_ptr<RegisteredClass>> classes_;
    std::vector<FormWindow*> forms_;
    FormWindow* mainWindow_ = nullptr;
    std::vector<TrayIconPeer*> trayIcons_;
    bool quitReceived_ = false;
};

}  // namespace win32
