#pragma once

#include <string>

#include "forms/application.h"
#include "forms/form.h"
#include "forms/menu.h"
#include "forms/tray_icon.h"

inline constexpr const char* kCaptionRegister = "スタートアップに登録(&I)";
inline constexpr const char* kCaptionUnregister = "スタートアップから削除(&I)";

// The hidden main form: the tray icon, its popup menu and the start-at-logon shortcut.
class MainForm : public forms::Form {
  public:
    explicit MainForm(forms::Application& app);

    std::string DataDir;

    forms::MenuItem MenuStartUp{kCaptionRegister};
    forms::MenuItem MenuSettings{"設定画面を開く(&S)"};
    forms::MenuItem SeparatorAboveToggles{"-"};
    forms::MenuItem MenuIdleFlash{"マウス移動停止後30秒で位置を表示する(&T)", true};
    forms::MenuItem MenuKeyFlash{"F2キーを押すと位置を表示する(&K)", true};
    forms::MenuItem MenuMeasureDistance{"移動距離を測る(&M)", false};
    forms::MenuItem SeparatorAboveEnd{"-"};
    forms::MenuItem MenuEnd{"終了(&E)"};
    forms::MenuItem SeparatorAboveAbout{"-"};
    forms::MenuItem MenuAbout{"バージョン情報(&V)"};
    forms::PopupMenu TrayMenu;
    forms::TrayIcon TrayIcon;

    void FormCreate();
    void FormDestroy();
    void AppException(const std::exception* error);
    void TrayIconEvent(forms::TrayEvent event);
    void MenuStartUpClick();
    void MenuSettingsClick();
    void MenuIdleFlashClick();
    void MenuKeyFlashClick();
    void MenuMeasureDistanceClick();
    void MenuEndClick();
    void MenuAboutClick();

    // Start-up folder shortcut.
    std::string GetSpecialFolder(platform::Folder folder);
    std::string GetShortcutTarget(const std::string& linkPath);
    std::string FindShortcutTo(const std::string& filePath, const std::string& folder);
    void CreateShortcut(const std::string& target, const std::string& linkName, platform::Folder folder);

    const std::string& StartUpLinkPath() const { return StartUpLink; }

  private:
    void ScanStartUpFolder();
    void LoadMenuState();
    void ToggleFlashMode(forms::MenuItem& item, bool& liveSetting, const char* section);

    std::string StartUpLink;
    bool LinkSaved = false;
};

extern MainForm* mainForm;
