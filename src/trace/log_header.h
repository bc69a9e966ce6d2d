#pragma once
// The lines a saved or copied exchange log, and a trace file, start with: program and version,
// date and time, system, language; then an empty line. The same words in every language of
// the interface, as the log's lines are, so support reads any user's log alike.

#include <string>

#include "base/machine.h"
#include "i18n/language.h"

namespace lomvara {

std::string ExchangeLogHeader(const std::string& dateTime, const SystemName& system, Language language);

// For this machine, now, in the current language.
std::string ExchangeLogHeader();

}  // namespace lomvara
