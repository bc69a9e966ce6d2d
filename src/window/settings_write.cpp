#include "window/settings_write.h"

#include <string>

#include "protocol/settings_write_plan.h"
#include "session/connection.h"
#include "session/messages.h"
#include "session/settings_write.h"
#include "window/connection.h"
#include "window/states.h"

namespace lomvara {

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

    const auto connection = context.port->lineSettings();
    const SettingsWriteOutcome outcome = [&] {
        BusyScope busy(form);
        return ExecuteSettingsWrite(*context.port, context.clock, *plan);
    }();

    if (!outcome.ok()) {
        form.showMessage(Lines({InterruptedWriteReport(outcome), MessageId::PortClosedFieldsKept}));
        ClosePort(context);
        return;
    }
    Message result = SettingsWrittenResult(outcome.sent.size());
    // The printer now listens at other line settings: the user connects again at them, and
    // learns here which they are and whether the printer answers there.
    if (plan->portSetting) {
        const std::string port = context.portName;
        SetDisconnectedState(form);
        ClearPrinterSettingsFields(form);
        ClearConnectionFields(form);
        context.port.reset();
        context.portName.clear();
        if (connection.ok()) {
            const LineSettings moved = SettingsAfterWrite(*connection, *plan);
            {
                BusyScope busy(form);
                result = {MessageId::ResultWrittenAndChecked,
                          {{"written", result},
                           {"check", PrinterCheckResult(moved, CheckPrinterAt(context.opener, context.clock, port, moved))}}};
            }
            form.showResult(result);
            // Offered whether or not it answered: a silent printer may only want the cable seen to.
            OfferConnect(context, {port, moved});
            return;
        }
    }
    form.showResult(result);
}

}  // namespace lomvara
