#pragma once
// What the window's status bar says, and what lomvara-cli prints after a settings write that
// moved the printer's port: the Russian texts in one place, beside the shared messages.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "serial/link.h"
#include "session/connection.h"

namespace lomvara {

inline constexpr const char* kNotConnectedStatus = "Не подключено";
inline constexpr const char* kConnectedResult = "Подключено";
inline constexpr const char* kDisconnectedResult = "Отключено";
inline constexpr const char* kCutSentResult = "Обрезка отправлена";

// "/dev/ttyUSB0 · 9600 8-N-1 · подключено": the port in use and the settings it runs at.
std::string ConnectedStatus(std::string_view port, const LineSettings& settings);
std::string BytesSentResult(std::size_t count);        // "Отправлено байт: 2"
std::string SettingsWrittenResult(std::size_t count);  // "Записано настроек: 5"

// Where the printer went after a write of its port settings, and whether it answers there.
std::string PrinterCheckResult(const LineSettings& settings, const Result<ProbeAnswer>& check);

}  // namespace lomvara
