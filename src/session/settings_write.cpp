#include "session/settings_write.h"

#include "session/connection.h"

namespace lomvara {

namespace {

// Frames go out in plan order, so what reached the printer is always a prefix of it.
SettingsWriteOutcome outcomeAfter(const SettingsWritePlan& plan, std::size_t sentCount,
                                  std::optional<Error> error) {
    const auto order = plan.order();
    SettingsWriteOutcome outcome;
    outcome.sent.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(sentCount));
    outcome.notSent.assign(order.begin() + static_cast<std::ptrdiff_t>(sentCount), order.end());
    outcome.error = std::move(error);
    return outcome;
}

}  // namespace

SettingsWriteOutcome ExecuteSettingsWrite(Link& link, Clock& clock, const SettingsWritePlan& plan) {
    std::size_t sentCount = 0;
    for (const auto& step : plan.portSteps) {
        if (auto written = link.write(step.frame); !written.ok())
            return outcomeAfter(plan, sentCount, written.error());
        ++sentCount;
        clock.sleepFor(kPrinterSettleTime);
        if (auto changed = ChangeLineSetting(link, step.field, step.value); !changed.ok()) {
            Error error = changed.error();
            error.message = Message(MessageId::PortNotSwitched, {{"reason", std::move(error.message)}});
            return outcomeAfter(plan, sentCount, std::move(error));
        }
    }
    // The wait is there for the batch; without one there is nothing to wait for.
    if (!plan.batch.empty()) {
        clock.sleepFor(kPrinterSettleTime);
        if (auto written = link.write(plan.batchBytes()); !written.ok())
            return outcomeAfter(plan, sentCount, written.error());
        sentCount += plan.batch.size();
    }
    return outcomeAfter(plan, sentCount, std::nullopt);
}

}  // namespace lomvara
