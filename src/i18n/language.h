#pragma once
// Which language the user reads. Chosen once from the environment strings (not from
// setlocale: machines often have no generated locales, and the C library would then say
// "C" whatever LANG asks for).

#include <functional>
#include <string_view>

namespace lomvara {

enum class Language { Russian, English };

// The value of an environment variable, or nothing when it is unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// LC_ALL, then LC_MESSAGES, then LANG, then LANGUAGE's first entry; the first one set and
// non-empty decides. ru* is Russian; C, POSIX and nothing at all are Russian too (the
// program's own language, and what scripts have always read); any other language is English.
Language LanguageFromEnvironment(const EnvironmentLookup& lookup);

// The language of one locale name such as "ru_RU.UTF-8", "C" or "de_DE@euro".
Language LanguageOfLocaleName(std::string_view name);

// The user's language on this platform (one file per platform).
Language UserLanguage();

// The language texts are rendered in when no other is asked for: Russian until the front
// end sets the user's language at start-up.
Language CurrentLanguage();
void SetCurrentLanguage(Language language);

}  // namespace lomvara
