#include "i18n/texts.h"

namespace i18n {

namespace {

const LanguageTable& English() {
    return kLanguageTables[0];
}

}  // namespace

std::string FillPlaceholders(std::string_view text, std::initializer_list<Placeholder> values) {
    std::string filled;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) break;
        filled.append(text, at, open - at);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const Placeholder* match = nullptr;
        for (const Placeholder& value : values) {
            if (value.name == name) match = &value;
        }
        if (match) {
            filled += match->value;
        } else {
            filled.append(text, open, close - open + 1);
        }
        at = close + 1;
    }
    filled.append(text.substr(at));
    return filled;
}

const char* TranslatedText(const LanguageTable& table, TextId id) {
    return table.texts[static_cast<int>(id)];
}

Texts::Texts(std::string_view tag) : table_(&English()) {
    for (const LanguageTable& table : kLanguageTables) {
        if (table.tag == tag) table_ = &table;
    }
}

std::string Texts::Get(TextId id) const {
    const char* text = TranslatedText(*table_, id);
    return text ? text : TranslatedText(English(), id);
}

std::string Texts::Format(TextId id, std::initializer_list<Placeholder> values) const {
    return FillPlaceholders(Get(id), values);
}

std::string Texts::Duration(int seconds) const {
    const int minutes = seconds / 60;
    const int rest = seconds - 60 * minutes;
    const auto part = [this](int count, TextId one, TextId other) {
        return Format(count == 1 ? one : other, {{"n", std::to_string(count)}});
    };
    const std::string minutesText =
        minutes != 0 ? part(minutes, TextId::DurationMinuteOne, TextId::DurationMinutesOther) : "";
    const std::string secondsText =
        rest != 0 ? part(rest, TextId::DurationSecondOne, TextId::DurationSecondsOther) : "";
    if (minutesText.empty() || secondsText.empty()) return minutesText + secondsText;
    return Format(TextId::DurationMinutesAndSeconds, {{"minutes", minutesText}, {"seconds", secondsText}});
}

std::vector<std::string> CatalogueLanguages() {
    std::vector<std::string> tags;
    for (const LanguageTable& table : kLanguageTables) tags.emplace_back(table.tag);
    return tags;
}

}  // namespace i18n
