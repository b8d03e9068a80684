#include "app/menu_captions.h"

#include "settings/settings_file.h"

namespace app {

std::string IdleFlashCaption(int seconds) {
    return "マウス移動停止後" + settings::FormatDuration(seconds) + "で位置を表示する(&T)";
}

std::string KeyFlashCaption(int keyIndex) {
    return "F" + std::to_string(static_cast<long long>(keyIndex) + 1) + "キーを押すと位置を表示する(&K)";
}

}  // namespace app
