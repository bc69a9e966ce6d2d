// The user's language on Windows: the language of the user interface. The environment
// strings win when set, as a POSIX shell (MSYS2, Cygwin) or a test under Wine sets them, so
// that the same LANG gives the same language on both systems.

#include <windows.h>

#include <cstdlib>

#include "language.h"

namespace lomvara {

namespace {

bool AnyLocaleVariableSet() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

Language UserLanguage() {
    if (AnyLocaleVariableSet()) {
        return LanguageFromEnvironment([](const char* name) { return std::getenv(name); });
    }
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN ? Language::Russian
                                                                     : Language::English;
}

}  // namespace lomvara
