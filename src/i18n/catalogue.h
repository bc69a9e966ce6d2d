#pragma once
// Every text the user reads, in every language, generated at build time from the catalogues
// in po/. The identities are the catalogues' msgctxt.

#include <array>
#include <string_view>

#include "catalogue_languages.h"
#include "message_id.h"

namespace lomvara {

struct CatalogueEntry {
    std::string_view identity;
    // Indexed by Language: the program's own text first; a translation is empty while missing.
    std::array<std::string_view, kLanguageCount> texts;
};

// Indexed by MessageId.
extern const std::array<CatalogueEntry, kMessageCount> kCatalogue;

}  // namespace lomvara
