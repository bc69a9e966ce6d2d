#pragma once
// Writing the twelve settings into the printer, first half: a plan built from the field texts
// alone, so a bad text stops everything before a byte is sent. The window and the CLI share
// it; the CLI prints a plan as a dry run, and session/settings_write.h executes it.

#include <string>
#include <vector>

#include "base/result.h"
#include "protocol/command_set.h"

namespace lomvara {

// Which field of our side of the line follows a port setting the printer has just taken.
enum class LineField { BaudRate, DataBits, Parity, None };

// A setting of the printer's own serial line: its frame goes out at the current line
// settings, then our side of the line changes the same way.
struct PortSettingStep {
    PrinterSetting setting;
    Bytes frame;
    LineField field;  // LineField::None: our side of the line stays as it is
    int value;        // speed in bit/s, data bits, the Parity code or the FlowControl code
};

struct BatchFrame {
    PrinterSetting setting;
    Bytes frame;
};

struct SettingsWritePlan {
    std::vector<PortSettingStep> portSteps;  // in table order
    std::vector<BatchFrame> batch;           // in table order, written together
    bool anySetting = false;                 // some field holds text
    bool portSetting = false;                // some printer port field holds text

    Bytes batchBytes() const;
    // Every setting of the plan in the order its frame goes out.
    std::vector<PrinterSetting> order() const;
};

// A text the printer would refuse, and why (without the setting's label).
struct RefusedSetting {
    PrinterSetting setting;
    std::string text;
    Message reason;
};

// The non-empty texts that are not recognised, in table order: what a write refuses, and
// what a settings file is checked against when it is made.
std::vector<RefusedSetting> RefusedSettings(const SettingTexts& texts);

// One "Label: reason" line per refused text.
Message RefusalLines(const std::vector<RefusedSetting>& refused);

// Every non-empty text is encoded. If any is not recognised, the error's message holds one
// "Label: reason" line per such field, in table order, and there is no plan.
Result<SettingsWritePlan> PlanSettingsWrite(const SettingTexts& texts);

}  // namespace lomvara
