// The commands that ask the printer for proof: its status, and a test receipt on paper.

#include <iostream>
#include <string>

#include "base/machine.h"
#include "base/text.h"
#include "base/version.h"
#include "commands.h"
#include "connection.h"
#include "exit_status.h"
#include "json.h"
#include "protocol/hex_command.h"
#include "protocol/test_receipt.h"
#include "session/printer_status.h"
#include "terminal_text.h"

namespace lomvara::cli {

namespace {

// The word for the JSON "paper" member. NotTold gives an empty view, which ProbeAnswerJson takes
// as the sign to leave the member out, so a script never reads an empty word there.
std::string_view PaperWord(ProbePaper paper) {
    switch (paper) {
    case ProbePaper::Out: return "out";
    case ProbePaper::NearEnd: return "near_end";
    case ProbePaper::NotTold: break;
    }
    return {};
}

// RunStatus merges these members into the top level of its document, so a key added here must
// differ from those of ConnectionJson and ProbeAnswerJson: update() would overwrite the earlier
// value.
Json StatusJson(const RealTimeStatus& status) {
    return {{"online", status.online},           {"coverOpen", status.coverOpen},
            {"feedButton", status.feedButton},   {"paperEndStop", status.paperEndStop},
            {"error", status.error},             {"rollNearEnd", status.rollNearEnd},
            {"rollEnd", status.rollEnd}};
}

// Without the option the Cyrillic page is taken with no lookup. A given value must be a number and
// also one that CodePageByNumber knows.
Result<std::uint8_t> CodePageOption(const Arguments& arguments) {
    if (!arguments.codePage) return kCyrillicCodePage;
    const auto number = ExactDecimalNumber(*arguments.codePage);
    // The order matters: number is dereferenced only once it is known to hold a value. Both
    // failures end in the same error, which lists the accepted pages.
    if (!number || !CodePageByNumber(*number))
        return Error{ErrorKind::InvalidInput,
                     {MessageId::CliValueNotAccepted,
                      {{"option", "--code-page"}, {"value", *arguments.codePage}, {"accepted", CodePageList()}}}};
    return static_cast<std::uint8_t>(*number);
}

// Line settings that do not pass the check leave their text on the receipt empty instead of
// failing, so a caller has to report bad connection options before it comes here. The date and
// time are taken at the call.
TestReceipt ReceiptFor(const Arguments& arguments, std::uint8_t codePage) {
    const auto settings = CheckConnectionOptions(arguments);
    TestReceiptInput input{.program = "lomvara-cli " + std::string(kVersion),
                           .dateTime = LocalDateTime(),
                           .port = arguments.port.value_or(""),
                           .lineSettings = settings.ok() ? LineSettingsText(*settings) : "",
                           // Each run of the command is a connection of its own: nothing is written in it.
                           .written = {},
                           .codePage = codePage,
                           .paperColumns = std::nullopt,
                           .language = CurrentLanguage()};
    return *BuildTestReceipt(input);
}

int ShowDryRun(const Arguments& arguments, const TestReceipt& receipt, std::uint8_t codePage) {
    if (arguments.json) {
        // The library writes an 8-bit unsigned value as a number, so page 17 appears as 17 and not
        // as a character.
        Json document = {{"result", "dry_run"}, {"codePage", codePage}, {"byteCount", receipt.bytes.size()},
                         {"bytes", FormatHex(receipt.bytes)}};
        // The first push_back turns the still missing "previews" member into an array; a receipt
        // without previews would leave the member out.
        for (const ReceiptPreview& preview : receipt.previews)
            document["previews"].push_back({{"columns", preview.columns}, {"text", preview.text}});
        std::cout << JsonText(document) << '\n';
        return kExitSuccess;
    }
    for (const ReceiptPreview& preview : receipt.previews)
        std::cout << ForTerminal(Render({MessageId::CliReceiptColumns, {{"columns", preview.columns}}})) << '\n'
                  << ForTerminal(preview.text) << '\n';
    std::cout << FormatHex(receipt.bytes) << '\n';
    return kExitSuccess;
}

}  // namespace

// The port is there even when none was given, as an empty string, while speed, parity and bits
// appear only if the options pass the check.
Json ConnectionJson(const Arguments& arguments) {
    const auto settings = CheckConnectionOptions(arguments);
    Json connection = {{"port", arguments.port.value_or("")}};
    if (settings.ok())
        connection.update({{"speed", settings->baudRate}, {"parity", ParityText(settings->parity)},
                           {"bits", settings->dataBits}});
    return connection;
}

void PrintProbeAnswer(std::uint8_t answer) {
    std::cout << Render({MessageId::CliProbeAnswer, {{"answer", ProbeAnswerMessage(answer)}}}) << '\n';
}

Json ProbeAnswerJson(std::uint8_t answer) {
    Json json = {{"answer", HexByte(answer)}};
    if (const std::string_view paper = PaperWord(DecodeProbeAnswer(answer)); !paper.empty()) json["paper"] = paper;
    return json;
}

// A printer can answer the probe on connecting and still give no real-time status. That case is no
// Error but an empty optional, and it too ends with status 1.
int RunStatus(const Arguments& arguments, PortAccess& access) {
    auto printer = ConnectPrinter(arguments, access);
    if (!printer.ok()) return Fail(StatusFor(printer.error()), printer.error(), arguments.json);
    const auto status = ReadRealTimeStatus(*printer->link);
    if (!status.ok()) return Fail(kExitDeviceFailure, status.error(), arguments.json);
    if (arguments.json) {
        Json document = {{"result", status->has_value() ? "status" : "no_status"}};
        document.update(ConnectionJson(arguments));
        document.update(ProbeAnswerJson(printer->answer));
        if (status->has_value()) document.update(StatusJson(**status));
        std::cout << JsonText(document) << '\n';
    } else {
        PrintProbeAnswer(printer->answer);
        if (status->has_value()) std::cout << Render(RealTimeStatusMessage(*status)) << '\n';
    }
    if (status->has_value()) return kExitSuccess;
    // In JSON the "no_status" result has already told this; in text the probe answer stays on
    // standard output and the missing status goes to standard error.
    if (!arguments.json) std::cerr << Render(RealTimeStatusMessage(*status)) << '\n';
    return kExitDeviceFailure;
}

// The code page is checked before a port is opened, so a bad value ends with status 2 and nothing
// sent.
int RunTestPrint(const Arguments& arguments, PortAccess& access) {
    const auto codePage = CodePageOption(arguments);
    if (!codePage.ok()) return Fail(kExitBadInput, codePage.error(), arguments.json);
    if (arguments.dryRun) {
        // ReceiptFor would hide bad line settings behind an empty text, and a dry run never
        // reaches ConnectPrinter, so they are refused here.
        if (auto checked = CheckGivenConnectionOptions(arguments); !checked.ok())
            return Fail(kExitBadInput, checked.error(), arguments.json);
        return ShowDryRun(arguments, ReceiptFor(arguments, *codePage), *codePage);
    }
    auto printer = ConnectPrinter(arguments, access);
    if (!printer.ok()) return Fail(StatusFor(printer.error()), printer.error(), arguments.json);
    // Built after the connection is made, so the time on paper does not lag by however long
    // connecting took.
    const TestReceipt receipt = ReceiptFor(arguments, *codePage);
    if (auto written = printer->link->write(receipt.bytes); !written.ok())
        return Fail(kExitDeviceFailure, written.error(), arguments.json);
    // Done only once the last byte has left: a port closed before would lose the cut.
    if (auto drained = printer->link->drainOutput(); !drained.ok())
        return Fail(kExitDeviceFailure, drained.error(), arguments.json);
    if (arguments.json) {
        Json document = {{"result", "printed"}};
        document.update(ConnectionJson(arguments));
        document.update(ProbeAnswerJson(printer->answer));
        document.update({{"codePage", *codePage}, {"byteCount", receipt.bytes.size()}, {"bytes", FormatHex(receipt.bytes)}});
        std::cout << JsonText(document) << '\n';
        return kExitSuccess;
    }
    // The answer came with the connection but is printed only now: a failed write or drain reports
    // its error alone.
    PrintProbeAnswer(printer->answer);
    std::cout << Render({MessageId::CliReceiptSent,
                         {{"count", static_cast<long long>(receipt.bytes.size())}, {"table", static_cast<long long>(*codePage)}}})
              << '\n';
    return kExitSuccess;
}

}  // namespace lomvara::cli
