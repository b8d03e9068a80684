/*
 * Runs the tray side of the program from a form that stays hidden: a left click on its tray icon
 * brings up Form4, and a right click pops up a menu. Three menu toggles each flip their check,
 * copy it into a live flag on Form2 and write it to the settings file; another item adds or
 * removes a start-up shortcut to the executable. On creation the form scans the start-up folder to
 * label that item, then computes the data folder and restores the menu's checks and captions from
 * the settings file.
 */
#include "app/Unit3.h"

#include "about/Unit5.h"
#include "app/menu_captions.h"
#include "locator/Unit1.h"
#include "settings/Unit4.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int kTrayIconId = 1;
constexpr const char* kTip = "クイルマーク";
constexpr const char* kLinkName = "クイルマーク";

forms::FormDesign MainDesign() {
    forms::FormDesign design;
    design.caption = "クイルマーク";
    design.bounds = {0, 0, 0, 0};
    return design;
}

}  // namespace

TForm1::TForm1(forms::Application& app)
    : forms::Form(app, MainDesign()),
      PopupMenu1(*this, {&MenuStartUp, &MenuSettei, &N2, &MenuTimeTenmetu, &MenuKeyTenmetu, &MenuMoveLength,
                         &N1, &MenuEnd, &N3, &MenuAbout}),
      IconData(*this, kTrayIconId, kTip) {
    OnCreate = [this] { FormCreate(); };
    OnDestroy = [this] { FormDestroy(); };
    IconData.OnEvent = [this](forms::TrayEvent event) { TrayIconEvent(event); };
    MenuStartUp.OnClick = [this] { MenuStartUpClick(); };
    MenuSettei.OnClick = [this] { MenuSetteiClick(); };
    MenuTimeTenmetu.OnClick = [this] { MenuTimeTenmetuClick(); };
    MenuKeyTenmetu.OnClick = [this] { MenuKeyTenmetuClick(); };
    MenuMoveLength.OnClick = [this] { MenuMoveLengthClick(); };
    MenuEnd.OnClick = [this] { MenuEndClick(); };
    MenuAbout.OnClick = [this] { MenuAboutClick(); };
}

// DataDir is set before LoadMenuState reads the settings file and before any menu click writes it;
// the start-up scan does not use it.
void TForm1::FormCreate() {
    IconData.Add();
    App().OnException = [this](const std::exception* error) { AppException(error); };
    ScanStartUpFolder();
    DataDir = settings::ComputeDataDir(App().System());
    LoadMenuState();
}

void TForm1::LoadMenuState() {
    platform::Platform& system = App().System();
    // Without a settings file, the items keep the checks and captions they were built with.
    if (!settings::SettingsFilePresent(system, DataDir)) return;
    settings::IniFile file(system, settings::SettingsPath(system, DataDir));
    using namespace settings;
    // When a key is missing, both flash modes default to on and the length count defaults to off.
    MenuTimeTenmetu.SetChecked(file.ReadBool(kSectionTime, kKeyEnable, true));
    MenuTimeTenmetu.SetCaption(
        app::TimeTenmetuCaption(file.ReadInteger(kSectionTime, kKeyTime, kDefaultTimeSeconds)));
    MenuKeyTenmetu.SetChecked(file.ReadBool(kSectionKey, kKeyEnable, true));
    MenuKeyTenmetu.SetCaption(
        app::KeyTenmetuCaption(file.ReadInteger(kSectionKey, kKeyKey, kDefaultKeyIndex)));
    MenuMoveLength.SetChecked(file.ReadBool(kSectionUseLength, kKeyEnable, false));
}

void TForm1::FormDestroy() {
    IconData.Remove();
}

// Errors that escape a handler are dropped: the handler stops where it failed and the program runs on.
void TForm1::AppException(const std::exception* /*error*/) {}

void TForm1::TrayIconEvent(forms::TrayEvent event) {
    switch (event) {
        case forms::TrayEvent::LeftUp:
            // A left click brings Form4 up only when it is hidden; a visible one is left where it
            // is.
            if (!Form4->Visible()) {
                Form4->SetForeground();
                Form4->Show();
            }
            break;
        case forms::TrayEvent::RightUp:
            // The hidden form is brought to the foreground before the menu pops up at the pointer.
            SetForeground();
            PopupMenu1.Popup(App().System().PointerPosition());
            break;
        case forms::TrayEvent::Other:
            break;
    }
}

// Flips the item and copies the new state into the flag the caller passes by reference. It then
// creates the data folder if needed and writes just the Enable key of the given section.
void TForm1::ToggleFlashMode(forms::MenuItem& item, bool& liveSetting, const char* section) {
    item.SetChecked(!item.Checked());
    liveSetting = item.Checked();
    settings::EnsureDataDir(App().System(), DataDir);
    settings::IniFile(App().System(), settings::SettingsPath(App().System(), DataDir))
        .WriteBool(section, settings::kKeyEnable, item.Checked());
}

void TForm1::MenuTimeTenmetuClick() {
    ToggleFlashMode(MenuTimeTenmetu, Form2->TimeTenmetuOn, settings::kSectionTime);
}

void TForm1::MenuKeyTenmetuClick() {
    ToggleFlashMode(MenuKeyTenmetu, Form2->KeyTenmetuOn, settings::kSectionKey);
}

void TForm1::MenuMoveLengthClick() {
    // Turning counting on restarts it from where the pointer is now, with a zero total; turning it
    // off only hides the label and keeps the total.
    if (MenuMoveLength.Checked()) {
        MenuMoveLength.SetChecked(false);
        Form2->LblMoveLength.SetVisible(false);
    } else {
        MenuMoveLength.SetChecked(true);
        Form2->LastPos = App().System().PointerPosition();
        Form2->MoveLength = 0.0f;
        Form2->LblMoveLength.SetVisible(true);
    }
    Form2->MoveLengthOn = MenuMoveLength.Checked();
    settings::EnsureDataDir(App().System(), DataDir);
    settings::IniFile(App().System(), settings::SettingsPath(App().System(), DataDir))
        .WriteBool(settings::kSectionUseLength, settings::kKeyEnable, MenuMoveLength.Checked());
}

void TForm1::MenuSetteiClick() {
    Form4->Show();
}

void TForm1::MenuAboutClick() {
    Form5->Show();
}

void TForm1::MenuEndClick() {
    Close();
}

std::string TForm1::GetSpecialFolder(platform::Folder folder) {
    return App().System().SpecialFolder(folder);
}

std::string TForm1::GetShortcutTarget(const std::string& linkPath) {
    // No link yields an empty target without asking the system.
    if (linkPath.empty()) return {};
    return App().System().ShortcutTarget(linkPath);
}

// Names are compared by the system's rules: without regard to letter case on Windows, byte for byte
// on Linux. Entries keep their own spelling, so the path also names the file where case counts.
std::string TForm1::FindShortcutTo(const std::string& filePath, const std::string& folder) {
    const platform::PathRules& paths = App().System().Paths();
    const std::string wanted = paths.FileNamePart(filePath);
    const std::string searchFolder = paths.WithTrailingSeparator(folder);
    for (const std::string& entry : App().System().ListVisibleFiles(searchFolder)) {
        if (entry == "." || entry == "..") continue;
        const std::string target = GetShortcutTarget(searchFolder + entry);
        // Returns the first entry, in listing order, whose target has a matching file name.
        if (paths.SameName(paths.FileNamePart(target), wanted)) return searchFolder + entry;
    }
    return {};
}

void TForm1::ScanStartUpFolder() {
    const std::string exeName = App().System().ExeName();
    const std::string folder = GetSpecialFolder(platform::Folder::Startup);
    // Without a start-up folder, StartUpLink is empty, so the target looked up below is empty as
    // well.
    StartUpLink = folder.empty() ? std::string() : FindShortcutTo(exeName, folder);
    // FindShortcutTo matched file names only, but here the whole target must match the executable
    // path. A link to a same-named program elsewhere therefore leaves the Register caption.
    const bool registered = App().System().Paths().SameName(GetShortcutTarget(StartUpLink), exeName);
    MenuStartUp.SetCaption(registered ? kCaptionUnregister : kCaptionRegister);
}

void TForm1::CreateShortcut(const std::string& target, const std::string& linkName, platform::Folder folder) {
    // Cleared first, so every early return leaves it reporting failure.
    LinkSaved = false;
    const std::string folderPath = GetSpecialFolder(folder);
    if (folderPath.empty()) return;
    const platform::PathRules& paths = App().System().Paths();
    const std::string name = linkName.empty() ? paths.FileNamePart(target) + "へのショートカット" : linkName;
    const std::string linkPath = paths.Join(folderPath, App().System().ShortcutFileName(name));
    // The shortcut's working folder is the target's own folder. A failed save returns with
    // LinkSaved false and StartUpLink unchanged.
    if (!App().System().SaveShortcut(linkPath, target, paths.FolderPart(target))) return;
    StartUpLink = linkPath;
    LinkSaved = true;
}

void TForm1::MenuStartUpClick() {
    platform::Platform& system = App().System();
    // The caption holds the registration state: the Register text means no link is known.
    if (MenuStartUp.Caption() == kCaptionRegister) {
        CreateShortcut(system.ExeName(), kLinkName, platform::Folder::Startup);
        if (LinkSaved) {
            MenuStartUp.SetCaption(kCaptionUnregister);
        } else {
            App().ShowMessage("スタートアップに登録できませんでした。");
        }
    } else if (system.RemoveFile(StartUpLink)) {
        MenuStartUp.SetCaption(kCaptionRegister);
    } else {
        App().ShowMessage("スタートアップから削除できませんでした。");
    }
}
