/*
 * Joins its arguments into one text that ends in an empty line; the overload without arguments
 * collects the date, system and language itself and hands them on, so the layout is written once.
 */
#include "trace/log_header.h"

#include "base/version.h"

namespace lomvara {

std::string ExchangeLogHeader(const std::string& dateTime, const SystemName& system, Language language) {
    return "Lomvara " + std::string(kVersion) + " exchange log\nDate: " + dateTime + "\nSystem: " + system.product +
           " (" + system.kernel + " " + system.kernelVersion + ", " + system.architecture +
           ")\nLanguage: " + std::string(LanguageName(language)) + "\n\n";
}

std::string ExchangeLogHeader() { return ExchangeLogHeader(LocalDateTime(), CurrentSystemName(), CurrentLanguage()); }

}  // namespace lomvara
