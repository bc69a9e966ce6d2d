/*
 * Turns locale names into one of the catalogue's languages and holds the language in force for the
 * whole process. The environment lookup picks one variable and hands its value to the locale-name
 * parser, which decides on the language code alone. Nothing found this way is stored: a caller
 * passes it to SetCurrentLanguage, and until then CurrentLanguage gives kSourceLanguage.
 */
#include "language.h"

#include <atomic>

namespace lomvara {

namespace {

std::atomic<Language> current{kSourceLanguage};

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Indexed without a check, so kLanguages must stand in the order of the enum's values.
const LanguageInfo& Info(Language language) { return kLanguages[static_cast<std::size_t>(language)]; }

}  // namespace

Language LanguageOfLocaleName(std::string_view name) {
    // language[_territory][.codeset][@modifier]; Windows-style names use '-' (ru-RU).
    const std::string_view code = name.substr(0, name.find_first_of("_.@-"));
    // The codeset is already cut off, so "C.UTF-8" counts as C too.
    if (code == "C" || name == "POSIX") return kSourceLanguage;
    for (const LanguageInfo& known : kLanguages) {
        if (EqualsIgnoringCase(code, known.code)) return known.language;
    }
    return kLanguageOfOtherLocales;
}

std::string_view LanguageCode(Language language) { return Info(language).code; }

std::string_view LanguageName(Language language) { return Info(language).name; }

Language LanguageFromEnvironment(const EnvironmentLookup& lookup) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = lookup(variable); IsSet(value)) return LanguageOfLocaleName(value);
    }
    if (const char* value = lookup("LANGUAGE"); IsSet(value)) {
        // With "en:ru" only "en" is looked at; later entries are no fallback.
        const std::string_view list = value;
        return LanguageOfLocaleName(list.substr(0, list.find(':')));
    }
    return kSourceLanguage;
}

Language CurrentLanguage() { return current.load(); }

void SetCurrentLanguage(Language language) { current.store(language); }

}  // namespace lomvara
