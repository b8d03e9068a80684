#pragma once

#include <functional>
#include <memory>
#include <string>

#include "forms/peers.h"

namespace forms {

class Form;

// Mouse messages that arrive from the notification-area icon.
inline constexpr int kWmMouseMove = 0x0200;
inline constexpr int kWmLButtonDown = 0x0201;
inline constexpr int kWmLButtonUp = 0x0202;
inline constexpr int kWmLButtonDblClk = 0x0203;
inline constexpr int kWmRButtonDown = 0x0204;
inline constexpr int kWmRButtonUp = 0x0205;

// The program's icon in the notification area, reporting mouse messages to its owner form.
class TrayIcon {
  public:
    TrayIcon(Form& owner, int id, std::string tip);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    Form& Owner() { return owner_; }
    int Id() const { return id_; }
    const std::string& Tip() const { return tip_; }
    bool Added() const { return added_; }

    void Add();
    void Remove();

    // Receives the mouse message number of each notification.
    std::function<void(int mouseMessage)> OnMessage;
    void UserMessage(int mouseMessage);

  private:
    Form& owner_;
    int id_;
    std::string tip_;
    bool added_ = false;
    std::unique_ptr<TrayIconPeer> peer_;
};

}  // namespace forms
