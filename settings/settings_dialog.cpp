#include "settings/settings_dialog.h"

#include "app/main_form.h"
#include "app/menu_captions.h"
#include "locator/marker_form.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"

SettingsDialog* settingsDialog = nullptr;

namespace {

using i18n::TextId;

forms::Font NoteFont() {
    forms::Font font;
    font.pixelHeight = 11;
    return font;
}

forms::FormDesign DialogDesign(const i18n::Texts& texts) {
    forms::FormDesign design;
    design.caption = texts.Get(TextId::SettingsCaption);
    design.bounds = {0, 0, 398, 461};
    design.border = forms::BorderStyle::Dialog;
    design.minimizeButton = false;
    design.maximizeButton = false;
    design.color = forms::clCream;
    design.position = forms::FormPosition::ScreenCenter;
    return design;
}

std::vector<std::string> FunctionKeyItems() {
    std::vector<std::string> items;
    for (int number = 1; number <= 12; ++number) items.push_back("F" + std::to_string(number));
    return items;
}

forms::TrackBarDesign SecondsSlider() {
    forms::TrackBarDesign design;
    design.min = 10;
    design.max = 600;
    design.position = 30;
    design.lineSize = 1;
    design.pageSize = 2;
    design.tickFrequency = 1;
    return design;
}

}  // namespace

SettingsDialog::SettingsDialog(forms::Application& app)
    : forms::Form(app, DialogDesign(app.Texts)),
      LblIdleTime(*this, {292, 13, 35, 16}, forms::BoldFont(16, forms::clRed, true),
                  app.Texts.Duration(settings::kDefaultTimeSeconds), forms::clLime),
      LblIdleTimePrompt(*this, {8, 16, 278, 13}, forms::BoldFont(13), app.Texts.Get(TextId::IdleTimePrompt),
                        forms::clCream, false),
      TrackBarIdleTime(*this, {24, 35, 366, 25}, SecondsSlider()),
      RadioGroupShowKey(*this, {8, 80, 369, 89}, forms::BoldFont(13), app.Texts.Get(TextId::ShowKeyGroup),
                        FunctionKeyItems(), 4, 1),
      BtnOK(*this, {88, 419, 73, 34}, forms::BoldFont(16), app.Texts.Get(TextId::ButtonOK)),
      BtnCancel(*this, {213, 419, 73, 34}, forms::BoldFont(13), app.Texts.Get(TextId::ButtonCancel)),
      RadioGroupMeasureOnKey(*this, {8, 192, 369, 89}, forms::BoldFont(13),
                             app.Texts.Get(TextId::MeasureOnKeyGroup), FunctionKeyItems(), 4, 2),
      RadioGroupMeasureOffKey(*this, {8, 304, 369, 89}, forms::BoldFont(13),
                              app.Texts.Get(TextId::MeasureOffKeyGroup), FunctionKeyItems(), 4, 3),
      LblKeysReserved(*this, {8, 399, 382, 13}, NoteFont(), app.Texts.Get(TextId::KeysReserved),
                      forms::clCream, false) {
    if (!app.Texts.Japanese()) PlaceIdleTimeBelowPrompt();
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    TrackBarIdleTime.OnChange = [this] { TrackBarIdleTimeChange(); };
    RadioGroupShowKey.OnClick = [this] { RadioGroupKeysClick(); };
    RadioGroupMeasureOnKey.OnClick = [this] { RadioGroupKeysClick(); };
    RadioGroupMeasureOffKey.OnClick = [this] { RadioGroupKeysClick(); };
    BtnOK.OnClick = [this] { BtnOKClick(); };
    BtnCancel.OnClick = [this] { BtnCancelClick(); };
}

// The dialog is designed for the Japanese texts. Elsewhere the prompt and the idle time ("1 minute 30
// seconds") run longer than one line holds: the prompt takes the whole width, the time a line below it.
void SettingsDialog::PlaceIdleTimeBelowPrompt() {
    LblIdleTimePrompt.SetBounds({8, 6, 382, 16});
    LblIdleTime.SetPosition({24, 24});
    TrackBarIdleTime.SetBounds({24, 46, 366, 25});
}

void SettingsDialog::FormCreate() {
    Unchanged = true;
}

void SettingsDialog::FormShow() {
    platform::Platform& system = App().System();
    // Asked at every showing: whether the keys are taken can change while the program runs.
    LblKeysReserved.SetVisible(system.TakesKeysFromOtherPrograms());
    const std::string& dataDir = mainForm->DataDir;
    if (settings::SettingsFilePresent(system, dataDir)) {
        using namespace settings;
        IniFile file(system, SettingsPath(system, dataDir));
        TrackBarIdleTime.SetPosition(file.ReadInteger(kSectionTime, kKeyTime, kDefaultTimeSeconds));
        LblIdleTime.SetCaption(App().Texts.Duration(TrackBarIdleTime.Position()));
        RadioGroupShowKey.SetItemIndex(file.ReadInteger(kSectionKey, kKeyKey, kDefaultKeyIndex));
        RadioGroupMeasureOnKey.SetItemIndex(file.ReadInteger(kSectionLength, kKeyOn, kDefaultOnKeyIndex));
        RadioGroupMeasureOffKey.SetItemIndex(file.ReadInteger(kSectionLength, kKeyOff, kDefaultOffKeyIndex));
    }
    Shown = true;
}

void SettingsDialog::TrackBarIdleTimeChange() {
    if (!Shown) return;
    LblIdleTime.SetCaption(App().Texts.Duration(TrackBarIdleTime.Position()));
    Unchanged = false;
}

void SettingsDialog::RadioGroupKeysClick() {
    if (Shown) Unchanged = false;
}

// Every key must be chosen, and no two alike: a group left without a choice (possible only after a
// hand-edited file) would otherwise save a key that does nothing.
bool SettingsDialog::KeysDistinct() const {
    const int show = RadioGroupShowKey.ItemIndex();
    const int on = RadioGroupMeasureOnKey.ItemIndex();
    const int off = RadioGroupMeasureOffKey.ItemIndex();
    if (show < 0 || on < 0 || off < 0) return false;
    return show != on && show != off && on != off;
}

void SettingsDialog::SaveSettings() {
    using namespace settings;
    platform::Platform& system = App().System();
    EnsureDataDir(system, mainForm->DataDir);
    IniFile file(system, SettingsPath(system, mainForm->DataDir));
    file.WriteInteger(kSectionTime, kKeyTime, TrackBarIdleTime.Position());
    file.WriteInteger(kSectionKey, kKeyKey, RadioGroupShowKey.ItemIndex());
    file.WriteInteger(kSectionLength, kKeyOn, RadioGroupMeasureOnKey.ItemIndex());
    file.WriteInteger(kSectionLength, kKeyOff, RadioGroupMeasureOffKey.ItemIndex());
}

void SettingsDialog::ApplySettings() {
    markerForm->IdleFlashDelayMs = static_cast<std::uint32_t>(TrackBarIdleTime.Position()) * 1000u;
    settings::AssignKey(markerForm->ShowKey, RadioGroupShowKey.ItemIndex());
    settings::AssignKey(markerForm->MeasureOnKey, RadioGroupMeasureOnKey.ItemIndex());
    settings::AssignKey(markerForm->MeasureOffKey, RadioGroupMeasureOffKey.ItemIndex());
    mainForm->MenuIdleFlash.SetCaption(app::IdleFlashCaption(App().Texts, TrackBarIdleTime.Position()));
    mainForm->MenuKeyFlash.SetCaption(app::KeyFlashCaption(App().Texts, RadioGroupShowKey.ItemIndex()));
}

void SettingsDialog::BtnOKClick() {
    if (!KeysDistinct()) {
        App().ShowMessage(App().Texts.Get(TextId::DuplicateKeys));
        return;
    }
    SaveSettings();
    ApplySettings();
    Unchanged = true;
    Close();
}

void SettingsDialog::BtnCancelClick() {
    Unchanged = true;
    Close();
}

void SettingsDialog::FormCloseQuery(bool& /*canClose*/) {
    if (Unchanged) return;
    if (App().AskYesNo(App().Texts.Get(TextId::ConfirmTitle), App().Texts.Get(TextId::SaveChangesQuestion)))
        BtnOKClick();
}
