#pragma once
// Every text the user reads, in Russian (the program's own language) and English, generated
// at build time from the catalogue po/en.po. The identities are the catalogue's msgctxt.

#include <array>
#include <string_view>

#include "message_id.h"

namespace lomvara {

struct CatalogueEntry {
    std::string_view identity;
    std::string_view russian;
    std::string_view english;  // empty while untranslated
};

// Indexed by MessageId.
extern const std::array<CatalogueEntry, kMessageCount> kCatalogue;

}  // namespace lomvara
