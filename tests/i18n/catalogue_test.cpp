// The catalogue is edited by hand and by translators' tools; these catch what the compiler
// cannot: an untranslated entry, and a translation that lost or invented an argument.
// (tests/CMakeLists.txt also has gettext's msgfmt check each catalogue file.)

#include "i18n/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "i18n/message.h"

namespace lomvara {
namespace {

std::vector<std::string_view> SortedPlaceholders(std::string_view text) {
    auto names = Placeholders(text);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

TEST(Catalogue, EveryEntryIsTranslatedWithTheSamePlaceholders) {
    for (const CatalogueEntry& entry : kCatalogue) {
        SCOPED_TRACE(std::string(entry.identity));
        const std::string_view source = entry.texts[static_cast<std::size_t>(kSourceLanguage)];
        EXPECT_FALSE(source.empty());
        for (const LanguageInfo& language : kLanguages) {
            const std::string_view text = entry.texts[static_cast<std::size_t>(language.language)];
            EXPECT_FALSE(text.empty()) << "no " << language.name << " translation";
            EXPECT_EQ(SortedPlaceholders(text), SortedPlaceholders(source)) << language.name;
        }
    }
}

}  // namespace
}  // namespace lomvara
