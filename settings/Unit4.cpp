#include "settings/Unit4.h"

#include "app/Unit3.h"
#include "app/menu_captions.h"
#include "locator/Unit1.h"
#include "settings/ini_file.h"
#include "settings/settings_file.h"

TForm4* Form4 = nullptr;

namespace {

constexpr const char* kDuplicateKeys = "各キーは別々のものを設定してください。";

forms::FormDesign DialogDesign() {
    forms::FormDesign design;
    design.caption = "クイルマークの設定";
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

TForm4::TForm4(forms::Application& app)
    : forms::Form(app, DialogDesign()),
      LblSetteiTime(*this, {292, 13, 35, 16}, forms::BoldFont(16, forms::clRed, true), "30秒", forms::clLime),
      Label1(*this, {8, 16, 278, 13}, forms::BoldFont(13),
             "マウス移動停止後位置を表示するまでの時間: ", forms::clCream, false),
      TrackBar1(*this, {24, 35, 366, 25}, SecondsSlider()),
      RadioGroupTenmetuKey(*this, {8, 80, 369, 89}, forms::BoldFont(13), "マウスポインタの位置を表示するキー",
                           FunctionKeyItems(), 4, 1),
      BtnOK(*this, {88, 419, 73, 34}, forms::BoldFont(16), "ＯＫ"),
      BtnCancel(*this, {213, 419, 73, 34}, forms::BoldFont(13), "キャンセル"),
      RadioGroupGetLengthONKey(*this, {8, 192, 369, 89}, forms::BoldFont(13),
                               "マウス移動距離測定をONにするキー", FunctionKeyItems(), 4, 2),
      RadioGroupGetLengthOFFKey(*this, {8, 304, 369, 89}, forms::BoldFont(13),
                                "マウス移動距離測定をOFFにするキー", FunctionKeyItems(), 4, 3) {
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    TrackBar1.OnChange = [this] { TrackBar1Change(); };
    RadioGroupTenmetuKey.OnClick = [this] { RadioGroupTenmetuKeyClick(); };
    RadioGroupGetLengthONKey.OnClick = [this] { RadioGroupTenmetuKeyClick(); };
    RadioGroupGetLengthOFFKey.OnClick = [this] { RadioGroupTenmetuKeyClick(); };
    BtnOK.OnClick = [this] { BtnOKClick(); };
    BtnCancel.OnClick = [this] { BtnCancelClick(); };
}

void TForm4::FormCreate() {
    Unchanged = true;
}

void TForm4::FormShow() {
    platform::Platform& system = App().System();
    const std::string& dataDir = Form1->DataDir;
    if (settings::SettingsFilePresent(system, dataDir)) {
        using namespace settings;
        IniFile file(system, SettingsPath(system, dataDir));
        TrackBar1.SetPosition(file.ReadInteger(kSectionTime, kKeyTime, kDefaultTimeSeconds));
        LblSetteiTime.SetCaption(FormatTenmetuTime(TrackBar1.Position()));
        RadioGroupTenmetuKey.SetItemIndex(file.ReadInteger(kSectionKey, kKeyKey, kDefaultKeyIndex));
        RadioGroupGetLengthONKey.SetItemIndex(file.ReadInteger(kSectionLength, kKeyOn, kDefaultOnKeyIndex));
        RadioGroupGetLengthOFFKey.SetItemIndex(
            file.ReadInteger(kSectionLength, kKeyOff, kDefaultOffKeyIndex));
    }
    Shown = true;
}

void TForm4::TrackBar1Change() {
    if (!Shown) return;
    LblSetteiTime.SetCaption(settings::FormatTenmetuTime(TrackBar1.Position()));
    Unchanged = false;
}

void TForm4::RadioGroupTenmetuKeyClick() {
    if (Shown) Unchanged = false;
}

// Every key must be chosen, and no two alike: a group left without a choice (possible only after a
// hand-edited file) would otherwise save a key that does nothing.
bool TForm4::KeysDistinct() const {
    const int show = RadioGroupTenmetuKey.ItemIndex();
    const int on = RadioGroupGetLengthONKey.ItemIndex();
    const int off = RadioGroupGetLengthOFFKey.ItemIndex();
    if (show < 0 || on < 0 || off < 0) return false;
    return show != on && show != off && on != off;
}

void TForm4::SaveSettings() {
    using namespace settings;
    platform::Platform& system = App().System();
    EnsureDataDir(system, Form1->DataDir);
    IniFile file(system, SettingsPath(system, Form1->DataDir));
    file.WriteInteger(kSectionTime, kKeyTime, TrackBar1.Position());
    file.WriteInteger(kSectionKey, kKeyKey, RadioGroupTenmetuKey.ItemIndex());
    file.WriteInteger(kSectionLength, kKeyOn, RadioGroupGetLengthONKey.ItemIndex());
    file.WriteInteger(kSectionLength, kKeyOff, RadioGroupGetLengthOFFKey.ItemIndex());
}

void TForm4::ApplySettings() {
    Form2->TenmetuTime = static_cast<std::uint32_t>(TrackBar1.Position()) * 1000u;
    settings::AssignKey(Form2->TenmetuKey, RadioGroupTenmetuKey.ItemIndex());
    settings::AssignKey(Form2->GetLengthONKey, RadioGroupGetLengthONKey.ItemIndex());
    settings::AssignKey(Form2->GetLengthOFFKey, RadioGroupGetLengthOFFKey.ItemIndex());
    Form1->MenuTimeTenmetu.SetCaption(app::TimeTenmetuCaption(TrackBar1.Position()));
    Form1->MenuKeyTenmetu.SetCaption(app::KeyTenmetuCaption(RadioGroupTenmetuKey.ItemIndex()));
}

void TForm4::BtnOKClick() {
    if (!KeysDistinct()) {
        App().ShowMessage(kDuplicateKeys);
        return;
    }
    SaveSettings();
    ApplySettings();
    Unchanged = true;
    Close();
}

void TForm4::BtnCancelClick() {
    Unchanged = true;
    Close();
}

void TForm4::FormCloseQuery(bool& /*canClose*/) {
    if (Unchanged) return;
    if (App().AskYesNo("確認", "設定が変更されていますが、保存しますか？")) BtnOKClick();
}
