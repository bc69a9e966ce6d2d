#include "session/messages.h"

#include <vector>

#include "protocol/command_set.h"

namespace lomvara {

namespace {

bool includesPortSetting(const std::vector<PrinterSetting>& settings) {
    for (PrinterSetting setting : settings)
        if (SettingInfo(setting).group == SettingGroup::Port) return true;
    return false;
}

}  // namespace

Message SearchNotFoundMessage(const SearchNotFound& notFound) {
    if (notFound.failedPorts.empty()) return MessageId::PrinterNotConnected;
    // Each error names its port and what to do (the group to join, the program to close).
    // An empty line between the verdict and the list.
    std::vector<Message> lines = {MessageId::PrinterNotConnected, Lines({}), MessageId::PortsNotChecked};
    for (const PortFailure& failure : notFound.failedPorts) lines.push_back(failure.error.message);
    return Lines(std::move(lines));
}

Message CommandRefusedMessage(std::string_view text, const Error& error) {
    return {MessageId::CommandRefused, {{"command", text}, {"reason", error.message}}};
}

Message CommandNotSentMessage(SentCommand command, const Error& error) {
    return {command == SentCommand::Cut ? MessageId::CutCommandNotSent : MessageId::CommandNotSent,
            {{"reason", error.message}}};
}

Message InterruptedWriteReport(const SettingsWriteOutcome& outcome) {
    std::vector<Message> lines = {{MessageId::WriteInterrupted, {{"reason", outcome.error->message}}}};
    lines.push_back(outcome.sent.empty() ? Message(MessageId::PrinterGotNoSetting)
                                         : Message(MessageId::PrinterGot, {SettingLabels("settings", outcome.sent)}));
    lines.emplace_back(MessageId::NotSent, std::vector<Argument>{SettingLabels("settings", outcome.notSent)});
    // A port setting the printer took means the old connection settings no longer reach it.
    if (includesPortSetting(outcome.sent)) lines.emplace_back(MessageId::PrinterPortSwitched);
    return Lines(std::move(lines));
}

}  // namespace lomvara
