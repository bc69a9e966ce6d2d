#include "window/settings_write.h"

#include "protocol/settings_write_plan.h"
#include "session/connection.h"
#include "session/messages.h"
#include "session/printer_status.h"
#include "session/settings_write.h"
#include "window/connection.h"
#include "window/states.h"

namespace lomvara {

namespace {

// Whether the printer answers where it went, and with which byte when it does.
Message checkResult(const LineSettings& settings, const Result<ProbeHearing>& heard, const SettingsWritePlan& plan) {
    if (heard.ok() && heard->answerByte)
        return {MessageId::ResultPrinterAnswersWith,
                {{"settings", LineSettingsText(settings)}, {"answer", ProbeAnswerMessage(*heard->answerByte)}}};
    return PrinterCheckResult(settings, heard.ok() ? Result<ProbeAnswer>(heard->answer) : heard.error(), plan);
}

void checkWhereThePrinterWent(WindowContext& context, const Message& written, const PrinterAddress& moved,
                              const SettingsWritePlan& plan) {
    const Message result = [&] {
        BusyScope busy(context.form);
        // Up to a few seconds for a printer still busy with the change: the window keeps painting.
        const auto heard = RunAside(
            context.form, [&] { return ListenForPrinterAt(context.opener, context.clock, moved.port, moved.settings); });
        return Message{MessageId::ResultWrittenAndChecked,
                       {{"written", written}, {"check", checkResult(moved.settings, heard, plan)}}};
    }();
    context.form.showResult(result);
    // Offered whether or not it answered: a silent printer may only want the cable seen to.
    OfferConnect(context, moved);
}

}  // namespace

void WritePrinterSettings(WindowContext& context) {
    Form& form = context.form;
    auto plan = PlanSettingsWrite(PrinterSettingsTexts(form));
    if (!plan.ok()) {
        form.showMessage(Lines({MessageId::WriteRefused, plan.error().message}));
        return;
    }
    if (!plan->anySetting) {
        form.showMessage(MessageId::NothingToWrite);
        return;
    }
    // A mistyped field, or a partial file's defaults (115200, Hardware), would move the printer
    // where this cable may never reach it again: the user sees where it goes before it goes.
    if (const auto question = PortSettingsQuestion(*plan);
        question && !form.confirm(*question, MessageId::ButtonWrite))
        return;

    Link& link = context.session.link();
    const auto connection = link.lineSettings();
    const SettingsWriteOutcome outcome = [&] {
        BusyScope busy(form);
        return ExecuteSettingsWrite(link, context.clock, *plan);
    }();

    if (!outcome.ok()) {
        form.showMessage(Lines({InterruptedWriteReport(outcome), MessageId::PortClosedFieldsKept}));
        ClosePort(context);
        return;
    }
    const Message written = SettingsWrittenResult(outcome.sent.size());
    if (!plan->portSetting) {
        const SettingTexts texts = PrinterSettingsTexts(form);
        for (PrinterSetting setting : outcome.sent)
            context.session.noteWritten(setting, texts[static_cast<std::size_t>(setting)]);
        form.showResult(written);
        return;
    }
    // The printer now listens at other line settings: the user connects again at them, and
    // learns here which they are and whether the printer answers there.
    SetDisconnectedState(form);
    ClearPrinterSettingsFields(form);
    ClearConnectionFields(form);
    if (!connection.ok()) {
        context.session.close();
        form.showResult(written);
        return;
    }
    const PrinterAddress moved = context.session.closeMoved(SettingsAfterWrite(*connection, *plan));
    checkWhereThePrinterWent(context, written, moved, *plan);
}

}  // namespace lomvara
