#pragma once
// Writing the twelve settings into the printer: first a plan built from the field texts
// alone (so a bad text stops everything before a byte is sent), then its execution on the
// open port. The window and the CLI share both halves; the CLI prints a plan as a dry run.

#include <chrono>
#include <optional>
#include <vector>

#include "common/clock.h"
#include "common/result.h"
#include "link/link.h"
#include "link/port_steps.h"
#include "printer/command_set.h"
#include "settings_file/settings_file.h"

namespace lomvara {

// The printer needs this long after a port setting before our side follows it, and again
// before the batch.
inline constexpr std::chrono::milliseconds kPrinterSettleTime{100};

// A setting of the printer's own serial line: its frame goes out at the current line
// settings, then our side of the line changes the same way.
struct PortSettingStep {
    PrinterSetting setting;
    Bytes frame;
    LineField field;
    int value;  // speed in bit/s, data bits, or the Parity code; unused for LineField::None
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
};

// Every non-empty text is encoded. If any is not recognised, the error's message holds one
// "Label: reason" line per such field, in table order, and there is no plan.
Result<SettingsWritePlan> PlanSettingsWrite(const SettingTexts& texts);

struct SettingsWriteOutcome {
    std::vector<PrinterSetting> sent;     // frames written in full, in the order sent
    std::vector<PrinterSetting> notSent;  // the rest of the plan
    std::optional<Error> error;           // why the write stopped, if it did

    bool ok() const { return !error.has_value(); }
};

// Stops at the first failure of the port; the outcome says what reached the printer.
SettingsWriteOutcome ExecuteSettingsWrite(Link& link, Clock& clock, const SettingsWritePlan& plan);

}  // namespace lomvara
