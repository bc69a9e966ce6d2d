#include "window/settings_write.h"

#include "protocol/settings_write_plan.h"
#include "session/connection.h"
#include "session/messages.h"
#include "session/printer_status.h"
#include "session/settings_write.h"
#include "window/connection.h"
#include "window/last_printer.h"
#include "window/states.h"

namespace lomvara {

namespace {

// The marked fields' values the plan would send: a file's missing keys, which the user may
// never have looked at.
std::vector<Message> unseenDefaults(const Form& form, const SettingsWritePlan& plan) {
    std::vector<Message> defaults;
    for (PrinterSetting setting : plan.order()) {
        const Control field = kPrinterSettingsFields.at(static_cast<std::size_t>(setting));
        if (form.isMarkedDefault(field)) defaults.push_back(SettingValueNamed(setting, form.text(field)));
    }
    return defaults;
}

// One question, not two: the defaults about to be sent, and where the printer's port goes.
std::optional<Message> questionBeforeWrite(const Form& form, const SettingsWritePlan& plan) {
    auto defaults = unseenDefaults(form, plan);
    if (defaults.empty()) return PortSettingsQuestion(plan);
    return UnseenDefaultsQuestion(std::move(defaults), plan);
}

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
        // The printer is there now: the old settings would only be offered in vain.
        if (heard.ok() && heard->answer == ProbeAnswer::Answered) RememberPrinterAt(context, moved);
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
    // where this cable may never reach it again, and a default the user never looked at would
    // replace what the printer holds: the user sees both before anything goes.
    if (const auto question = questionBeforeWrite(form, *plan);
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
