/*
 * Builds the two tray-menu captions from catalogue entries.
 */
#include "app/menu_captions.h"

namespace app {

std::string IdleFlashCaption(const i18n::Texts& texts, int seconds) {
    return texts.Format(i18n::TextId::MenuIdleFlash, {{"duration", texts.Duration(seconds)}});
}

std::string KeyFlashCaption(const i18n::Texts& texts, int keyIndex) {
    // Widened first so that adding 1 cannot overflow int; index 0 gives F1.
    const std::string key = "F" + std::to_string(static_cast<long long>(keyIndex) + 1);
    return texts.Format(i18n::TextId::MenuKeyFlash, {{"key", key}});
}

}  // namespace app
