#include "connection.h"

#include <iostream>
#include <vector>

#include "session/connection.h"
#include "serial/serial_port.h"
#include "exit_status.h"
#include "session/messages.h"

namespace lomvara::cli {

namespace {

// The window refuses an empty field; the options are its fields.
std::string MissingOptions(const Arguments& arguments) {
    const ConnectionTexts texts = arguments.connectionTexts();
    std::string missing;
    const auto note = [&](const std::string& text, const char* option) {
        if (!text.empty()) return;
        if (!missing.empty()) missing += ", ";
        missing += option;
    };
    note(texts.port, "--port");
    note(texts.baudRate, "--speed");
    note(texts.parity, "--parity");
    note(texts.dataBits, "--bits");
    return missing;
}

}  // namespace

int Fail(int status, const std::string& message) {
    std::cerr << message << '\n';
    return status;
}

int StatusFor(const Error& error) {
    return error.kind == ErrorKind::InvalidInput ? kExitBadInput : kExitDeviceFailure;
}

Result<LineSettings> CheckConnectionOptions(const Arguments& arguments) {
    if (const std::string missing = MissingOptions(arguments); !missing.empty())
        return Error{ErrorKind::InvalidInput,
                     std::string(kSetPortSettingsMessage) + "\nНе задано: " + missing + "."};
    return ParseConnectionSettings(arguments.connectionTexts());
}

Status CheckGivenConnectionOptions(const Arguments& arguments) {
    if (!arguments.anyConnectionOption()) return {};
    if (auto checked = CheckConnectionOptions(arguments); !checked.ok()) return checked.error();
    return {};
}

Result<std::unique_ptr<Link>> ConnectPrinter(const Arguments& arguments) {
    if (auto checked = CheckConnectionOptions(arguments); !checked.ok()) return checked.error();
    SerialPortOpener opener;
    auto link = OpenPortFromFields(opener, arguments.connectionTexts());
    if (!link.ok()) return link.error();
    const Result<ProbeAnswer> answer = ProbePrinter(**link);
    if (!answer.ok()) return answer.error();
    if (*answer == ProbeAnswer::Silent) return Error{ErrorKind::Timeout, kNoAnswerMessage};
    return std::move(*link);
}

}  // namespace lomvara::cli
