#pragma once
// What the window's status bar says, and what lomvara-cli prints after a settings write that
// moved the printer's port, beside the shared messages.

#include <cstddef>
#include <string_view>

#include "base/result.h"
#include "serial/link.h"
#include "session/connection.h"

namespace lomvara {

// "/dev/ttyUSB0 · 9600 8-N-1 · подключено": the port in use and the settings it runs at.
Message ConnectedStatus(std::string_view port, const LineSettings& settings);
Message BytesSentResult(std::size_t count);        // "Отправлено байт: 2"
Message SettingsWrittenResult(std::size_t count);  // "Записано настроек: 5"

// Where the printer went after a write of its port settings, and whether it answers there.
Message PrinterCheckResult(const LineSettings& settings, const Result<ProbeAnswer>& check);

}  // namespace lomvara
