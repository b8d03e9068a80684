#pragma once

#include <functional>
#include <memory>
#include <string>

#include "forms/peers.h"

namespace forms {

class Form;

// What the user did to the notification-area icon: released the left or the right button, or
// anything else (moves, presses, double clicks).
enum class TrayEvent { LeftUp, RightUp, Other };

// The program's icon in the notification area, reporting the user's actions to its owner form.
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

    std::function<void(TrayEvent event)> OnEvent;
    void UserEvent(TrayEvent event);

  private:
    Form& owner_;
    int id_;
    std::string tip_;
    bool added_ = false;
    std::unique_ptr<TrayIconPeer> peer_;
};

}  // namespace forms
