/*
 * Gathers what the test receipt says from the session and the width field, sends a finished
 * receipt, and asks for the real-time status. Both exchanges go through runAside, which returns
 * only when the work is done, so the lambdas may write to locals by reference. A failure in either
 * ends in DisconnectAfter, which closes the port, so the handler returns at once and leaves the
 * link alone.
 */
#include "window/printer_checks.h"

#include <string>

#include "base/machine.h"
#include "base/version.h"
#include "session/messages.h"
#include "session/printer_status.h"
#include "window/connection.h"

namespace lomvara {

TestReceiptInput TestReceiptInputFor(const WindowContext& context, std::uint8_t codePage,
                                     Language language) {
    const PrinterSession& session = context.session;
    std::string lineSettings;
    // link() dereferences the held pointer, so it is asked only while connected. Otherwise, or
    // when the port cannot report its settings, the text stays empty.
    if (session.connected())
        if (const auto settings = session.link().lineSettings(); settings.ok())
            lineSettings = LineSettingsText(*settings);
    return {.program = "lomvara " + std::string(kVersion),
            .dateTime = LocalDateTime(),
            .port = session.portName(),
            .lineSettings = lineSettings,
            .written = session.written(),
            .codePage = codePage,
            .paperColumns = PaperColumns(context.form.text(Control::ComboBoxWidthPaper)),
            .language = language};
}

void PrintTestReceipt(WindowContext& context, const TestReceipt& receipt, std::uint8_t codePage) {
    context.form.showResult(MessageId::ResultPrintingTestReceipt);
    Status sent;
    context.form.runAside([&] {
        Link& link = context.session.link();
        sent = link.write(receipt.bytes);
        // Drained only after a successful write, so the reason shown is that of the first step
        // that failed.
        if (sent.ok()) sent = link.drainOutput();
    });
    if (!sent.ok()) {
        DisconnectAfter(context, {MessageId::TestReceiptNotSent, {{"reason", sent.error().message}}});
        return;
    }
    context.form.showResult({MessageId::CliReceiptSent,
                             {{"count", static_cast<long long>(receipt.bytes.size())},
                              {"table", static_cast<long long>(codePage)}}});
}

void ShowPrinterStatus(WindowContext& context) {
    context.form.showResult(MessageId::ResultAskingStatus);
    Result<std::optional<RealTimeStatus>> status = std::optional<RealTimeStatus>{};
    context.form.runAside([&] { status = ReadRealTimeStatus(context.session.link()); });
    if (!status.ok()) {
        DisconnectAfter(context, {MessageId::StatusNotRead, {{"reason", status.error().message}}});
        return;
    }
    context.form.showMessage(RealTimeStatusMessage(*status));
}

}  // namespace lomvara
