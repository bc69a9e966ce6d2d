#include "printer/settings_write.h"

#include <string>

namespace lomvara {

namespace {

// How our side of the line follows a port setting the printer has just taken.
PortSettingStep portStep(PrinterSetting setting, const std::string& text, std::uint8_t value,
                         Bytes frame) {
    switch (setting) {
        case PrinterSetting::BaudRate:
            // The value byte is a code; the line wants the speed the text names, which the
            // encoder has just accepted as one of the line speeds.
            return {setting, std::move(frame), LineField::BaudRate, *LeadingDecimalNumber(text)};
        case PrinterSetting::BitData:
            return {setting, std::move(frame), LineField::DataBits, value};
        case PrinterSetting::Parity:
            return {setting, std::move(frame), LineField::Parity, value};
        default:
            // Flow control stays off on our side whatever the printer uses.
            return {setting, std::move(frame), LineField::None, 0};
    }
}

std::vector<PrinterSetting> plannedOrder(const SettingsWritePlan& plan) {
    std::vector<PrinterSetting> order;
    for (const auto& step : plan.portSteps) order.push_back(step.setting);
    for (const auto& frame : plan.batch) order.push_back(frame.setting);
    return order;
}

// Frames go out in plan order, so what reached the printer is always a prefix of it.
SettingsWriteOutcome outcomeAfter(const SettingsWritePlan& plan, std::size_t sentCount,
                                  std::optional<Error> error) {
    const auto order = plannedOrder(plan);
    SettingsWriteOutcome outcome;
    outcome.sent.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(sentCount));
    outcome.notSent.assign(order.begin() + static_cast<std::ptrdiff_t>(sentCount), order.end());
    outcome.error = std::move(error);
    return outcome;
}

}  // namespace

Bytes SettingsWritePlan::batchBytes() const {
    Bytes bytes;
    for (const auto& entry : batch)
        bytes.insert(bytes.end(), entry.frame.begin(), entry.frame.end());
    return bytes;
}

Result<SettingsWritePlan> PlanSettingsWrite(const SettingTexts& texts) {
    SettingsWritePlan plan;
    std::string refusals;
    for (std::size_t index = 0; index < kPrinterSettingCount; ++index) {
        const PrinterSettingInfo& info = AllPrinterSettings()[index];
        const std::string& text = texts[index];
        if (text.empty()) continue;

        plan.anySetting = true;
        if (info.group == SettingGroup::Port) plan.portSetting = true;

        auto value = EncodeSettingValue(info.setting, text);
        if (!value) {
            if (!refusals.empty()) refusals += '\n';
            refusals += std::string(info.label) + ": " + value.error().message;
            continue;
        }
        Bytes frame = SetParameterFrame(info.code, *value);
        if (info.group == SettingGroup::Port)
            plan.portSteps.push_back(portStep(info.setting, text, *value, std::move(frame)));
        else
            plan.batch.push_back({info.setting, std::move(frame)});
    }
    if (!refusals.empty()) return Error{ErrorKind::InvalidInput, refusals};
    return plan;
}

SettingsWriteOutcome ExecuteSettingsWrite(Link& link, Clock& clock, const SettingsWritePlan& plan) {
    std::size_t sentCount = 0;
    for (const auto& step : plan.portSteps) {
        if (auto written = link.write(step.frame); !written)
            return outcomeAfter(plan, sentCount, written.error());
        ++sentCount;
        clock.sleepFor(kPrinterSettleTime);
        if (auto changed = ChangeLineSetting(link, step.field, step.value); !changed) {
            Error error = changed.error();
            error.message = "порт компьютера не перешёл на новые настройки: " + error.message;
            return outcomeAfter(plan, sentCount, std::move(error));
        }
    }
    // The wait is there for the batch; without one there is nothing to wait for.
    if (!plan.batch.empty()) {
        clock.sleepFor(kPrinterSettleTime);
        if (auto written = link.write(plan.batchBytes()); !written)
            return outcomeAfter(plan, sentCount, written.error());
        sentCount += plan.batch.size();
    }
    return outcomeAfter(plan, sentCount, std::nullopt);
}

}  // namespace lomvara
