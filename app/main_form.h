/*
 * Declares the hidden main form that owns the tray icon, its popup menu and the start-up shortcut
 * state, together with the handlers its constructor wires to them.
 */
#pragma once

#include <string>

#include "forms/application.h"
#include "forms/form.h"
#include "forms/menu.h"
#include "forms/tray_icon.h"
#include "settings/settings_file.h"

// The hidden main form: the tray icon, its popup menu and the start-at-logon shortcut.
class MainForm : public forms::Form {
  public:
    explicit MainForm(forms::Application& app);

    std::string DataDir;

    // Members are built in declaration order after the base form, so Text and the caption helpers
    // can already reach the application's texts here.
    forms::MenuItem MenuStartUp{Text(i18n::TextId::MenuAddToStartup)};
    forms::MenuItem MenuSettings{Text(i18n::TextId::MenuSettings)};
    forms::MenuItem SeparatorAboveToggles{"-"};
    // These start from the default seconds and key index; LoadMenuState replaces the captions from
    // the settings file.
    forms::MenuItem MenuIdleFlash{IdleFlashCaptionFor(settings::kDefaultTimeSeconds), true};
    forms::MenuItem MenuKeyFlash{KeyFlashCaptionFor(settings::kDefaultKeyIndex), true};
    forms::MenuItem MenuMeasureDistance{Text(i18n::TextId::MenuMeasureDistance), false};
    forms::MenuItem SeparatorAboveEnd{"-"};
    forms::MenuItem MenuEnd{Text(i18n::TextId::MenuExit)};
    forms::MenuItem SeparatorAboveAbout{"-"};
    forms::MenuItem MenuAbout{Text(i18n::TextId::MenuAbout)};
    // Declared after every item it lists, because the constructor hands it their addresses.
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
    std::string Text(i18n::TextId id) { return App().Texts.Get(id); }
    std::string IdleFlashCaptionFor(int seconds);
    std::string KeyFlashCaptionFor(int keyIndex);
    void ScanStartUpFolder();
    void LoadMenuState();
    void ToggleFlashMode(forms::MenuItem& item, bool& liveSetting, const char* section);

    // Path of the start-up link that was found or created; empty when there is none.
    std::string StartUpLink;
    // Result of the last CreateShortcut call.
    bool LinkSaved = false;
};

extern MainForm* mainForm;
