#include "connection.h"

#include <algorithm>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "session/connection.h"
#include "protocol/command_set.h"
#include "serial/serial_port.h"
#include "exit_status.h"
#include "json.h"
#include "session/messages.h"
#include "terminal_text.h"

namespace lomvara::cli {

namespace {

// The window refuses an empty field; the options are its fields.
std::string MissingOptions(const Arguments& arguments) {
    const ConnectionTexts texts = arguments.connectionTexts();
    std::vector<std::string_view> missing;
    for (const auto& [text, option] : {std::pair{&texts.port, "--port"}, {&texts.baudRate, "--speed"},
                                       {&texts.parity, "--parity"}, {&texts.dataBits, "--bits"}}) {
        if (text->empty()) missing.emplace_back(option);
    }
    return Join(missing, ", ");
}

// "7, 8"
std::string DataBitList() { return Join(kDataBitCounts, ", "); }

template <class Numbers>
bool IsOneOf(const std::string& text, const Numbers& numbers) {
    // The number is looked up only if the whole text was one; otherwise the && stops before the
    // dereference.
    const auto number = ExactDecimalNumber(text);
    return number && std::ranges::find(numbers, *number) != std::ranges::end(numbers);
}

Error NotAccepted(std::string_view option, const std::string& text, const std::string& accepted) {
    return {ErrorKind::InvalidInput,
            {MessageId::CliValueNotAccepted, {{"option", option}, {"value", text}, {"accepted", accepted}}}};
}

// The window reads a leading number from its fields ("9600 бод" is 9600); a command line is
// typed once and then run many times from scripts, and "9600abc" there is a slip to report.
// Only the options given are looked at.
// givenAs: the option that carried all the values, when one did (--first).
Status CheckExactValues(const Arguments& arguments, std::string_view givenAs = {}) {
    const auto option = [&](std::string_view own) { return givenAs.empty() ? own : givenAs; };
    if (arguments.speed && !IsOneOf(*arguments.speed, kLineSpeeds))
        return NotAccepted(option("--speed"), *arguments.speed, LineSpeedList());
    if (arguments.bits && !IsOneOf(*arguments.bits, kDataBitCounts))
        return NotAccepted(option("--bits"), *arguments.bits, DataBitList());
    if (arguments.parity && !ParityFromText(*arguments.parity))
        return NotAccepted(option("--parity"), *arguments.parity, Join(kParities, ", ", ParityText));
    return {};
}

}  // namespace

int Fail(int status, const Message& message) {
    std::cerr << ForTerminal(Render(message)) << '\n';
    return status;
}

// With json the document goes to standard output and the message still goes to standard error,
// through the other Fail.
int Fail(int status, const Error& error, bool json) {
    if (json) {
        Json document = {{"result", "error"}};
        document.update(ErrorJson(error));
        std::cout << JsonText(document) << '\n';
    }
    return Fail(status, error.message);
}

int StatusFor(const Error& error) {
    return error.kind == ErrorKind::InvalidInput ? kExitBadInput : kExitDeviceFailure;
}

Result<LineSettings> CheckConnectionOptions(const Arguments& arguments, std::string_view givenAs) {
    if (const std::string missing = MissingOptions(arguments); !missing.empty())
        return Error{ErrorKind::InvalidInput,
                     Lines({MessageId::SetPortSettings, {MessageId::CliNotGiven, {{"options", missing}}}})};
    if (auto exact = CheckExactValues(arguments, givenAs); !exact.ok()) return exact.error();
    return ParseConnectionSettings(arguments.connectionTexts());
}

Status CheckGivenConnectionOptions(const Arguments& arguments) { return CheckExactValues(arguments); }

PortAccess::PortAccess(TraceWriter* trace, bool traceOnStandardError, std::stop_token stop)
    : stop_(std::move(stop)), trace_(trace), traceOnStandardError_(trace && traceOnStandardError) {
    if (!trace_) return;
    // The listener keeps the bare pointer, which is why the trace has to outlive this object.
    // Without a trace no listener is set, and opener() and clock() bypass the log.
    log_.setListener([trace](const ExchangeEntry& entry) { trace->add(FormatExchangeEntry(entry)); });
}

Result<std::unique_ptr<Link>> OpenConnection(const Arguments& arguments, PortAccess& access) {
    // Only the verdict of the check is used; the port is opened from the same texts, and not
    // before they have passed.
    if (auto checked = CheckConnectionOptions(arguments); !checked.ok()) return checked.error();
    return OpenPortFromFields(access.opener(), arguments.connectionTexts());
}

Result<ConnectedPrinter> ProbeConnection(std::unique_ptr<Link> link) {
    const Result<ProbeHearing> heard = ListenToProbe(*link);
    if (!heard.ok()) return heard.error();
    if (heard->answer == ProbeAnswer::Silent) return Error{ErrorKind::Timeout, NoAnswerMessage(link->handshakeLines())};
    return ConnectedPrinter{std::move(link), *heard->answerByte};
}

Result<ConnectedPrinter> ConnectPrinter(const Arguments& arguments, PortAccess& access) {
    auto link = OpenConnection(arguments, access);
    if (!link.ok()) return link.error();
    return ProbeConnection(std::move(*link));
}

}  // namespace lomvara::cli
