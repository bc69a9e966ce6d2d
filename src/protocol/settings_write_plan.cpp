#include "protocol/settings_write_plan.h"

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
            return {setting, std::move(frame), LineField::None, value};
    }
}

}  // namespace

Bytes SettingsWritePlan::batchBytes() const {
    Bytes bytes;
    for (const auto& entry : batch)
        bytes.insert(bytes.end(), entry.frame.begin(), entry.frame.end());
    return bytes;
}

std::vector<PrinterSetting> SettingsWritePlan::order() const {
    std::vector<PrinterSetting> settings;
    for (const auto& step : portSteps) settings.push_back(step.setting);
    for (const auto& frame : batch) settings.push_back(frame.setting);
    return settings;
}

std::vector<RefusedSetting> RefusedSettings(const SettingTexts& texts) {
    std::vector<RefusedSetting> refused;
    for (const PrinterSettingInfo& info : AllPrinterSettings()) {
        const std::string& text = texts[static_cast<std::size_t>(info.setting)];
        if (text.empty()) continue;
        if (auto value = EncodeSettingValue(info.setting, text); !value.ok())
            refused.push_back({info.setting, text, value.error().message});
    }
    return refused;
}

Message RefusalLines(const std::vector<RefusedSetting>& refused) {
    std::vector<Message> lines;
    for (const RefusedSetting& entry : refused)
        lines.push_back({MessageId::SettingProblem,
                         {{"setting", Message(SettingInfo(entry.setting).label)}, {"reason", entry.reason}}});
    return Lines(std::move(lines));
}

Result<SettingsWritePlan> PlanSettingsWrite(const SettingTexts& texts) {
    if (const auto refused = RefusedSettings(texts); !refused.empty())
        return Error{ErrorKind::InvalidInput, RefusalLines(refused)};
    SettingsWritePlan plan;
    for (std::size_t index = 0; index < kPrinterSettingCount; ++index) {
        const PrinterSettingInfo& info = AllPrinterSettings()[index];
        const std::string& text = texts[index];
        if (text.empty()) continue;

        plan.anySetting = true;
        if (info.group == SettingGroup::Port) plan.portSetting = true;

        // Every text was accepted above.
        const std::uint8_t value = *EncodeSettingValue(info.setting, text);
        Bytes frame = SetParameterFrame(info.code, value);
        if (info.group == SettingGroup::Port)
            plan.portSteps.push_back(portStep(info.setting, text, value, std::move(frame)));
        else
            plan.batch.push_back({info.setting, std::move(frame)});
    }
    return plan;
}

}  // namespace lomvara
