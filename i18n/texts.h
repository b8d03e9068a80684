#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/catalogue.h"

namespace i18n {

// A value for a "{name}" placeholder of a text.
struct Placeholder {
    std::string_view name;
    std::string value;
};

// Every "{name}" of the text replaced by its value; a placeholder without a value stays as it is.
std::string FillPlaceholders(std::string_view text, std::initializer_list<Placeholder> values);

// The texts of one language of the catalogue.
class Texts {
  public:
    // The catalogue's language with this tag (as its table names it); English when there is none.
    explicit Texts(std::string_view tag = "en");
    // A language's table as it stands, for a test of what shows where it lacks a text.
    explicit Texts(const LanguageTable& table) : table_(&table) {}

    std::string_view Tag() const { return table_->tag; }
    bool Japanese() const { return Tag() == "ja"; }
    // The text in this language, or in English where this language has none.
    std::string Get(TextId id) const;
    std::string Format(TextId id, std::initializer_list<Placeholder> values) const;
    // The number of seconds as a duration: "1 minute 30 seconds", "1分30秒"; a part that is 0 is left out.
    std::string Duration(int seconds) const;

  private:
    const LanguageTable* table_;
};

// The tags of the catalogue's languages, English first.
std::vector<std::string> CatalogueLanguages();
// The language's own text, or null where it has none.
const char* TranslatedText(const LanguageTable& table, TextId id);

}  // namespace i18n
