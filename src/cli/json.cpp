#include "json.h"

namespace lomvara::cli {

std::string JsonText(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string_view JsonErrorKind(const Error& error) {
    // Two failures a script treats apart share their kind with others: a printer that stayed
    // silent, and line settings the port would not take.
    const MessageId id = error.message.id;
    if (id == MessageId::WrongPortSettings || id == MessageId::WrongPortSettingsLinesLow ||
        id == MessageId::ResultPrinterSilent || id == MessageId::ResultPrinterSilentFlowControl)
        return "no_answer";
    if (error.message.id == MessageId::PortRefusesSettings) return "refused_settings";
    switch (error.kind) {
    case ErrorKind::InvalidInput: return "invalid_input";
    case ErrorKind::NotFound: return "not_found";
    case ErrorKind::Busy: return "busy";
    case ErrorKind::Permission: return "permission";
    case ErrorKind::NotSerial: return "not_serial";
    case ErrorKind::Io: return "io";
    case ErrorKind::Timeout: return "timeout";
    case ErrorKind::Vanished: return "vanished";
    case ErrorKind::Cancelled: return "cancelled";
    }
    return "io";
}

Json ErrorJson(const Error& error) {
    return {{"kind", JsonErrorKind(error)}, {"error", Render(error.message, Language::Russian)}};
}

}  // namespace lomvara::cli
