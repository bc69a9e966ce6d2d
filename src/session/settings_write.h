#pragma once
// Writing the twelve settings into the printer, second half: a plan's execution on the open
// port, with the printer's waits.

#include <chrono>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "base/result.h"
#include "protocol/settings_write_plan.h"
#include "serial/link.h"

namespace lomvara {

// The printer needs this long after a port setting before our side follows it, and again
// before the batch.
inline constexpr std::chrono::milliseconds kPrinterSettleTime{100};

struct SettingsWriteOutcome {
    std::vector<PrinterSetting> sent;     // frames written in full, in the order sent
    std::vector<PrinterSetting> notSent;  // the rest of the plan
    std::optional<Error> error;           // why the write stopped, if it did

    bool ok() const { return !error.has_value(); }
};

// Stops at the first failure of the port; the outcome says what reached the printer.
SettingsWriteOutcome ExecuteSettingsWrite(Link& link, Clock& clock, const SettingsWritePlan& plan);

}  // namespace lomvara
