#include "window/settings_write.h"

#include <string>

#include "protocol/settings_write_plan.h"
#include "session/messages.h"
#include "session/settings_write.h"
#include "window/connection.h"
#include "window/states.h"

namespace lomvara {

void WritePrinterSettings(WindowContext& context) {
    Form& form = context.form;
    auto plan = PlanSettingsWrite(PrinterSettingsTexts(form));
    if (!plan.ok()) {
        form.showMessage(std::string(kWriteRefusedHeading) + "\n" + plan.error().message);
        return;
    }
    if (!plan->anySetting) {
        form.showMessage(kNothingToWriteMessage);
        return;
    }

    const SettingsWriteOutcome outcome = [&] {
        BusyScope busy(form);
        return ExecuteSettingsWrite(*context.port, context.clock, *plan);
    }();

    if (!outcome.ok()) {
        form.showMessage(InterruptedWriteReport(outcome) +
                         "Порт закрыт, поля сохранены: подключитесь и повторите запись.");
        DisconnectPrinter(context);
        return;
    }
    // The printer now listens at other line settings: the user connects again at them.
    if (plan->portSetting) {
        SetDisconnectedState(form);
        ClearPrinterSettingsFields(form);
        ClearConnectionFields(form);
        context.port.reset();
    }
}

}  // namespace lomvara
