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

std::string JoinedNames(std::span<const std::string> names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

}  // namespace

Message SearchPatientPassMessage(std::span<const std::string> ports) {
    return {MessageId::SearchPatientPass, {{"ports", JoinedNames(ports)}}};
}

Message SearchNotFoundMessage(const SearchNotFound& notFound) {
    // Paragraphs apart by an empty line: what was searched, then what could not be.
    std::vector<Message> lines = {MessageId::PrinterNotConnected, Lines({})};
    if (notFound.triedPorts.empty()) {
        lines.push_back(MessageId::SearchFoundNoPorts);
    } else {
        lines.push_back({MessageId::SearchTriedPorts,
                         {{"count", static_cast<long long>(notFound.triedPorts.size())},
                          {"ports", JoinedNames(notFound.triedPorts)},
                          {"attempts", static_cast<long long>(kAttemptsPerPort)}}});
        lines.push_back(MessageId::SearchCheckPrinter);
    }
    if (!notFound.failedPorts.empty()) {
        // Each error names its port and what to do (the group to join, the program to close).
        lines.insert(lines.end(), {Lines({}), MessageId::PortsNotChecked});
        for (const PortFailure& failure : notFound.failedPorts) lines.push_back(failure.error.message);
    }
    if (!notFound.untriedPorts.empty()) {
        lines.insert(lines.end(), {Lines({}), {MessageId::SearchUntriedPorts,
                                               {{"max", static_cast<long long>(kMaxSearchPorts)},
                                                {"count", static_cast<long long>(notFound.untriedPorts.size())},
                                                {"ports", JoinedNames(notFound.untriedPorts)}}}});
    }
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
