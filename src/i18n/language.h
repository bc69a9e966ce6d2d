#pragma once
// Which language the user reads. Chosen once from the environment strings (not from
// setlocale: machines often have no generated locales, and the C library would then say
// "C" whatever LANG asks for).

#include <functional>
#include <string_view>

#include "catalogue_languages.h"

namespace lomvara {

// The value of an environment variable, or nothing when it is unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// LC_ALL, then LC_MESSAGES, then LANG, then LANGUAGE's first entry; the first one set and
// non-empty decides. A language with a catalogue is itself (ru* is Russian, en* English);
// C, POSIX and nothing at all are Russian (the program's own language, and what scripts have
// always read); any other language is kLanguageOfOtherLocales (English).
Language LanguageFromEnvironment(const EnvironmentLookup& lookup);

// The language of one locale name such as "ru_RU.UTF-8", "C", "de_DE@euro" or Windows' "ru-RU".
Language LanguageOfLocaleName(std::string_view name);

// "ru", "en": the language's code, as locale names and file names carry it.
std::string_view LanguageCode(Language language);

// "Russian", "English": the language's name in English.
std::string_view LanguageName(Language language);

// The user's language on this platform (one file per platform).
Language UserLanguage();

// The language texts are rendered in when no other is asked for: the program's own (Russian)
// until the front end sets the user's language at start-up.
Language CurrentLanguage();
void SetCurrentLanguage(Language language);

}  // namespace lomvara
