#include "window/settings_write.h"

#include <string>
#include <vector>

#include "printer/settings_write.h"
#include "window/connection.h"
#include "window/states.h"

namespace lomvara {

namespace {

SettingTexts settingTexts(const Form& form) {
    SettingTexts texts;
    for (std::size_t index = 0; index < kPrinterSettingsFields.size(); ++index)
        texts[index] = form.text(kPrinterSettingsFields[index]);
    return texts;
}

bool includesPortSetting(const std::vector<PrinterSetting>& settings) {
    for (PrinterSetting setting : settings)
        if (SettingInfo(setting).group == SettingGroup::Port) return true;
    return false;
}

}  // namespace

std::string InterruptedWriteReport(const SettingsWriteOutcome& outcome) {
    const auto labels = [](const std::vector<PrinterSetting>& settings) {
        return JoinSettingNames(settings, &PrinterSettingInfo::label);
    };
    std::string message = "Запись настроек прервана: " + outcome.error->message + ".\n";
    message += outcome.sent.empty() ? "Принтер не получил ни одной настройки.\n"
                                    : "Принтер получил: " + labels(outcome.sent) + ".\n";
    message += "Не отправлены: " + labels(outcome.notSent) + ".\n";
    // A port setting the printer took means the old connection settings no longer reach it.
    if (includesPortSetting(outcome.sent))
        message += "Порт принтера уже работает с новыми настройками: подключайтесь с ними.\n";
    return message;
}

void ButtonSetSettingsPrinterClick(WindowContext& context) {
    Form& form = context.form;
    auto plan = PlanSettingsWrite(settingTexts(form));
    if (!plan) {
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
        ButtonDisconnectPrinterClick(context);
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
