#pragma once

#include <string>

#include "i18n/texts.h"

namespace app {

// The idle item: the catalogue's MenuIdleFlash with the duration text, such as
// "マウス移動停止後30秒で位置を表示する(&T)".
std::string IdleFlashCaption(const i18n::Texts& texts, int seconds);
// The key item: MenuKeyFlash with "F" + (index + 1), such as "F2キーを押すと位置を表示する(&K)"; the index
// is taken as it is.
std::string KeyFlashCaption(const i18n::Texts& texts, int keyIndex);

}  // namespace app
