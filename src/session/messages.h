#pragma once
// The messages the window and lomvara-cli share: both say the same in the same situation.

#include <string>
#include <string_view>

#include "base/result.h"
#include "session/search.h"
#include "session/settings_write.h"

namespace lomvara {

inline constexpr const char* kSetPortSettingsMessage = "Установите настройки порта!";
inline constexpr const char* kNoAnswerMessage =
    "Неправильные настройки порта или принтер не подключен!";
inline constexpr const char* kPrinterNotConnected = "Принтер не подключен";

inline constexpr const char* kEmptyCommandMessage = "Введите команду в формате hex, например: 1B 69";
inline constexpr const char* kCutCommandName = "Команда обрезки";
inline constexpr const char* kRawCommandName = "Команда";

inline constexpr const char* kNothingToWriteMessage = "Измените хотя бы одну настройку!";
inline constexpr const char* kWriteRefusedHeading = "Настройки не записаны, ничего не отправлено:";

// The message for a search that found nothing; it also lists the ports that could not be
// tried and why.
std::string SearchNotFoundMessage(const SearchNotFound& notFound);

// The typed text that does not parse as hex bytes, and why.
std::string CommandRefusedMessage(std::string_view text, const Error& error);
// A command, named as above, that the port failed to send.
std::string CommandNotSentMessage(std::string_view name, const Error& error);

// Why the write stopped, what reached the printer and what did not, one line each, every line
// ending in a line break; the caller adds what the user should do next.
std::string InterruptedWriteReport(const SettingsWriteOutcome& outcome);

}  // namespace lomvara
