#pragma once

#include <string>

namespace app {

// "マウス移動停止後" + the duration text + "で位置を表示する(&T)".
std::string IdleFlashCaption(int seconds);
// "F" + (index + 1) + "キーを押すと位置を表示する(&K)"; the index is taken as it is.
std::string KeyFlashCaption(int keyIndex);

}  // namespace app
