#include "session/status_texts.h"

#include "session/exchange_log.h"

namespace lomvara {

Message ConnectedStatus(std::string_view port, const LineSettings& settings) {
    return {MessageId::StatusConnected, {{"port", port}, {"settings", LineSettingsText(settings)}}};
}

Message BytesSentResult(std::size_t count) {
    return {MessageId::ResultBytesSent, {{"count", static_cast<long long>(count)}}};
}

Message SettingsWrittenResult(std::size_t count) {
    return {MessageId::ResultSettingsWritten, {{"count", static_cast<long long>(count)}}};
}

Message PrinterCheckResult(const LineSettings& settings, const Result<ProbeAnswer>& check) {
    Argument where{"settings", LineSettingsText(settings)};
    if (!check.ok()) return {MessageId::ResultPrinterNotChecked, {where, {"reason", check.error().message}}};
    if (*check == ProbeAnswer::Answered) return {MessageId::ResultPrinterAnswers, {where}};
    // The printer's flow control is the usual culprit: the cable may lack the lines it now wants.
    return {MessageId::ResultPrinterSilent, {where}};
}

}  // namespace lomvara
