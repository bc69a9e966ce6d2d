#include "session/status_texts.h"

#include "session/exchange_log.h"

namespace lomvara {

std::string ConnectedStatus(std::string_view port, const LineSettings& settings) {
    return std::string(port) + " · " + LineSettingsText(settings) + " · подключено";
}

std::string BytesSentResult(std::size_t count) { return "Отправлено байт: " + std::to_string(count); }

std::string SettingsWrittenResult(std::size_t count) {
    return "Записано настроек: " + std::to_string(count);
}

std::string PrinterCheckResult(const LineSettings& settings, const Result<ProbeAnswer>& check) {
    const std::string where = LineSettingsText(settings);
    if (!check.ok()) return "Принтер не проверен на " + where + ": " + check.error().message;
    if (*check == ProbeAnswer::Answered) return "Принтер отвечает на " + where + " — подключитесь заново";
    // The printer's flow control is the usual culprit: the cable may lack the lines it now wants.
    return "Принтер не ответил на " + where + ": проверьте кабель (управление потоком?)";
}

}  // namespace lomvara
