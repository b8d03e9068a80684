#pragma once

#include "generated/catalogue_ids.h"

namespace i18n {

// One language's texts, indexed by TextId; a null entry has no translation and shows in English.
struct LanguageTable {
    const char* tag;  // the name of its .po file: "ja", "pt_BR"; English is "en"
    const char* const* texts;
};

// Generated from po/ at build time; English, the template's own language, comes first.
extern const LanguageTable kLanguageTables[kLanguageCount];

}  // namespace i18n
