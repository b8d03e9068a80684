/*
 * Runs the tray side of the program from a hidden form: a left click on the tray icon brings up
 * the settings dialog, and a right click pops up the menu. The toggles for idle flash, key flash
 * and distance measuring each update a live flag on the marker form and store their state in the
 * settings file. The start-up item adds or removes a shortcut to the executable. Creation adds the
 * icon, installs the exception handler, scans the start-up folder, computes the data folder and
 * then restores the menu from the settings file.
 */
#include "app/main_form.h"

#include "about/about_box.h"
#include "app/menu_captions.h"
#include "locator/marker_form.h"
#include "settings/ini_file.h"
#include "settings/settings_dialog.h"
#include "settings/settings_file.h"

MainForm* mainForm = nullptr;

namespace {

constexpr int kTrayIconId = 1;
// The shortcut's name is the same in every language, so that the start-up scan finds what another
// language or an earlier version wrote.
constexpr const char* kLinkName = "クイルマーク";

forms::FormDesign MainDesign(const i18n::Texts& texts) {
    forms::FormDesign design;
    design.caption = texts.Get(i18n::TextId::ProductName);
    design.bounds = {0, 0, 0, 0};
    return design;
}

}  // namespace

MainForm::MainForm(forms::Application& app)
    : forms::Form(app, MainDesign(app.Texts)),
      TrayMenu(*this, {&MenuStartUp, &MenuSettings, &SeparatorAboveToggles, &MenuIdleFlash, &MenuKeyFlash,
                       &MenuMeasureDistance, &SeparatorAboveEnd, &MenuEnd, &SeparatorAboveAbout, &MenuAbout}),
      TrayIcon(*this, kTrayIconId, Text(i18n::TextId::ProductName)) {
    OnCreate = [this] { FormCreate(); };
    OnDestroy = [this] { FormDestroy(); };
    TrayIcon.OnEvent = [this](forms::TrayEvent event) { TrayIconEvent(event); };
    MenuStartUp.OnClick = [this] { MenuStartUpClick(); };
    MenuSettings.OnClick = [this] { MenuSettingsClick(); };
    MenuIdleFlash.OnClick = [this] { MenuIdleFlashClick(); };
    MenuKeyFlash.OnClick = [this] { MenuKeyFlashClick(); };
    MenuMeasureDistance.OnClick = [this] { MenuMeasureDistanceClick(); };
    MenuEnd.OnClick = [this] { MenuEndClick(); };
    MenuAbout.OnClick = [this] { MenuAboutClick(); };
}

void MainForm::FormCreate() {
    TrayIcon.Add();
    App().OnException = [this](const std::exception* error) { AppException(error); };
    ScanStartUpFolder();
    // DataDir must be set before LoadMenuState and before any toggle writes; the start-up scan
    // works from the system's folders alone.
    DataDir = settings::ComputeDataDir(App().System());
    LoadMenuState();
}

void MainForm::LoadMenuState() {
    platform::Platform& system = App().System();
    // With no settings file, the items stay as their member initialisers built them.
    if (!settings::SettingsFilePresent(system, DataDir)) return;
    settings::IniFile file(system, settings::SettingsPath(system, DataDir));
    using namespace settings;
    // When a key is missing, both flash modes default to on and distance measuring to off. The
    // captions are rebuilt from the stored seconds and key index.
    MenuIdleFlash.SetChecked(file.ReadBool(kSectionTime, kKeyEnable, true));
    MenuIdleFlash.SetCaption(
        IdleFlashCaptionFor(file.ReadInteger(kSectionTime, kKeyTime, kDefaultTimeSeconds)));
    MenuKeyFlash.SetChecked(file.ReadBool(kSectionKey, kKeyEnable, true));
    MenuKeyFlash.SetCaption(KeyFlashCaptionFor(file.ReadInteger(kSectionKey, kKeyKey, kDefaultKeyIndex)));
    MenuMeasureDistance.SetChecked(file.ReadBool(kSectionUseLength, kKeyEnable, false));
}

// Both caption helpers read App().Texts, so the member initialisers in the header can use them
// once the base form exists.
std::string MainForm::IdleFlashCaptionFor(int seconds) {
    return app::IdleFlashCaption(App().Texts, seconds);
}

std::string MainForm::KeyFlashCaptionFor(int keyIndex) {
    return app::KeyFlashCaption(App().Texts, keyIndex);
}

void MainForm::FormDestroy() {
    TrayIcon.Remove();
}

// Errors that escape a handler are dropped: the handler stops where it failed and the program runs on.
void MainForm::AppException(const std::exception* /*error*/) {}

void MainForm::TrayIconEvent(forms::TrayEvent event) {
    switch (event) {
        case forms::TrayEvent::LeftUp:
            // Only a hidden settings dialog is raised and shown; a click while it is open does
            // nothing.
            if (!settingsDialog->Visible()) {
                settingsDialog->SetForeground();
                settingsDialog->Show();
            }
            break;
        case forms::TrayEvent::RightUp:
            SetForeground();
            TrayMenu.Popup(App().System().PointerPosition());
            break;
        case forms::TrayEvent::Other:
            break;
    }
}

// Shared by both flash toggles. It flips the check, mirrors it into the marker form's flag passed
// by reference, makes sure the data folder exists and stores the new state under the Enable key of
// the given section.
void MainForm::ToggleFlashMode(forms::MenuItem& item, bool& liveSetting, const char* section) {
    item.SetChecked(!item.Checked());
    liveSetting = item.Checked();
    settings::EnsureDataDir(App().System(), DataDir);
    settings::IniFile(App().System(), settings::SettingsPath(App().System(), DataDir))
        .WriteBool(section, settings::kKeyEnable, item.Checked());
}

void MainForm::MenuIdleFlashClick() {
    ToggleFlashMode(MenuIdleFlash, markerForm->IdleFlashOn, settings::kSectionTime);
}

void MainForm::MenuKeyFlashClick() {
    ToggleFlashMode(MenuKeyFlash, markerForm->KeyFlashOn, settings::kSectionKey);
}

void MainForm::MenuMeasureDistanceClick() {
    // Switching measuring on resets the start point to the current pointer position and the total
    // to zero. Switching it off only hides the label, so the last total stays in DistanceTotal.
    if (MenuMeasureDistance.Checked()) {
        MenuMeasureDistance.SetChecked(false);
        markerForm->LblDistance.SetVisible(false);
    } else {
        MenuMeasureDistance.SetChecked(true);
        markerForm->LastPos = App().System().PointerPosition();
        markerForm->DistanceTotal = 0.0f;
        markerForm->LblDistance.SetVisible(true);
    }
    markerForm->MeasuringOn = MenuMeasureDistance.Checked();
    settings::EnsureDataDir(App().System(), DataDir);
    settings::IniFile(App().System(), settings::SettingsPath(App().System(), DataDir))
        .WriteBool(settings::kSectionUseLength, settings::kKeyEnable, MenuMeasureDistance.Checked());
}

void MainForm::MenuSettingsClick() {
    settingsDialog->Show();
}

void MainForm::MenuAboutClick() {
    aboutBox->Show();
}

void MainForm::MenuEndClick() {
    Close();
}

std::string MainForm::GetSpecialFolder(platform::Folder folder) {
    return App().System().SpecialFolder(folder);
}

std::string MainForm::GetShortcutTarget(const std::string& linkPath) {
    if (linkPath.empty()) return {};
    return App().System().ShortcutTarget(linkPath);
}

// Names are compared by the system's rules: without regard to letter case on Windows, byte for byte
// on Linux. Entries keep their own spelling, so the path also names the file where case counts.
std::string MainForm::FindShortcutTo(const std::string& filePath, const std::string& folder) {
    const platform::PathRules& paths = App().System().Paths();
    const std::string wanted = paths.FileNamePart(filePath);
    const std::string searchFolder = paths.WithTrailingSeparator(folder);
    // Dot entries are skipped. The first entry whose target has a matching file name wins, so with
    // two such shortcuts the one listed first is used.
    for (const std::string& entry : App().System().ListVisibleFiles(searchFolder)) {
        if (entry == "." || entry == "..") continue;
        const std::string target = GetShortcutTarget(searchFolder + entry);
        if (paths.SameName(paths.FileNamePart(target), wanted)) return searchFolder + entry;
    }
    return {};
}

void MainForm::ScanStartUpFolder() {
    const std::string exeName = App().System().ExeName();
    const std::string folder = GetSpecialFolder(platform::Folder::Startup);
    StartUpLink = folder.empty() ? std::string() : FindShortcutTo(exeName, folder);
    // A link counts as registered only when its full target equals the executable path, even
    // though the search matched file names alone.
    const bool registered = App().System().Paths().SameName(GetShortcutTarget(StartUpLink), exeName);
    MenuStartUp.SetCaption(
        Text(registered ? i18n::TextId::MenuRemoveFromStartup : i18n::TextId::MenuAddToStartup));
}

void MainForm::CreateShortcut(const std::string& target, const std::string& linkName,
                              platform::Folder folder) {
    // Reset first, so both early returns report failure.
    LinkSaved = false;
    const std::string folderPath = GetSpecialFolder(folder);
    if (folderPath.empty()) return;
    const platform::PathRules& paths = App().System().Paths();
    // An empty name falls back to the target's file name plus a fixed suffix; MenuStartUpClick
    // always passes kLinkName.
    const std::string name = linkName.empty() ? paths.FileNamePart(target) + "へのショートカット" : linkName;
    const std::string linkPath = paths.Join(folderPath, App().System().ShortcutFileName(name));
    // The link's working folder is the executable's folder. On failure, StartUpLink keeps the link
    // found before.
    if (!App().System().SaveShortcut(linkPath, target, paths.FolderPart(target))) return;
    StartUpLink = linkPath;
    LinkSaved = true;
}

void MainForm::MenuStartUpClick() {
    platform::Platform& system = App().System();
    // The caption holds the state and is compared in the current language; both captions are set
    // from the same texts during the run.
    if (MenuStartUp.Caption() == Text(i18n::TextId::MenuAddToStartup)) {
        CreateShortcut(system.ExeName(), kLinkName, platform::Folder::Startup);
        if (LinkSaved) {
            MenuStartUp.SetCaption(Text(i18n::TextId::MenuRemoveFromStartup));
        } else {
            App().ShowMessage(Text(i18n::TextId::StartupAddFailed));
        }
    } else if (system.RemoveFile(StartUpLink)) {
        MenuStartUp.SetCaption(Text(i18n::TextId::MenuAddToStartup));
    } else {
        App().ShowMessage(Text(i18n::TextId::StartupRemoveFailed));
    }
}
