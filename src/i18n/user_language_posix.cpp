// The user's language on Linux and other POSIX systems: the environment strings alone.

#include <cstdlib>

#include "language.h"

namespace lomvara {

Language UserLanguage() {
    return LanguageFromEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace lomvara
