// The catalogue is edited by hand and by translators' tools; these catch what the compiler
// cannot: an untranslated entry, and a translation that lost or invented an argument.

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

TEST(Catalogue, EveryEntryHasAnEnglishTranslationWithTheSamePlaceholders) {
    for (const CatalogueEntry& entry : kCatalogue) {
        SCOPED_TRACE(std::string(entry.identity));
        EXPECT_FALSE(entry.russian.empty());
        EXPECT_FALSE(entry.english.empty()) << "no English translation";
        EXPECT_EQ(SortedPlaceholders(entry.english), SortedPlaceholders(entry.russian));
    }
}

}  // namespace
}  // namespace lomvara
