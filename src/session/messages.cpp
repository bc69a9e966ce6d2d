/*
 * Turns the outcomes of searches, probes, settings writes and hand-sent commands into Message
 * values: an id with named arguments, where an argument may itself be a message or a list of them.
 * Longer reports are gathered line by line in a vector and joined by Lines at the end. The two
 * questions asked before a write share portChanges, which turns the plan's port steps into a list
 * of changes and an optional remark on the cable. The functions keep no state between calls and
 * touch no port, so they can be called in any order.
 */
#include "session/messages.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "protocol/command_set.h"
#include "protocol/hex_command.h"

namespace lomvara {

namespace {

bool includesPortSetting(const std::vector<PrinterSetting>& settings) {
    // One port setting among many is enough, and an empty list gives false.
    for (PrinterSetting setting : settings)
        if (SettingInfo(setting).group == SettingGroup::Port) return true;
    return false;
}

std::string JoinedNames(std::span<const std::string> names) { return Join(names, ", "); }

// The ports the search went through: the tried ones but those that failed, which were not
// searched (most never opened) and are told apart with their reasons.
std::vector<std::string> SearchedPorts(const SearchNotFound& notFound) {
    // Ports are matched by name and keep their order: tried A, B, C with a failure recorded for B
    // gives A, C. With no failures none_of holds for each port, so the whole tried list is
    // returned.
    std::vector<std::string> searched;
    for (const std::string& port : notFound.triedPorts)
        if (std::ranges::none_of(notFound.failedPorts, [&](const PortFailure& failure) { return failure.port == port; }))
            searched.push_back(port);
    return searched;
}

}  // namespace

Message NoAnswerMessage(const std::optional<HandshakeLines>& lines) {
    const Message noAnswer = MessageId::WrongPortSettings;
    // One line that is high is enough for the plain message, and so is a port that gave no
    // reading. DCD and RI play no part. The test for a missing reading must stay first, as the
    // others dereference it.
    if (!lines || lines->dsr || lines->cts) return noAnswer;
    // The plain message is nested whole, so the longer text extends it and the two cannot drift
    // apart.
    return {MessageId::WrongPortSettingsLinesLow, {{"noAnswer", noAnswer}}};
}

Message HandshakeLinesMessage(const std::string& port, const std::optional<HandshakeLines>& lines) {
    if (!lines) return {MessageId::HandshakeLinesNotReported, {{"port", port}}};
    const auto state = [](bool on) { return Message(on ? MessageId::HandshakeLineOn : MessageId::HandshakeLineOff); };
    return {MessageId::HandshakeLinesReported,
            {{"port", port}, {"cts", state(lines->cts)}, {"dsr", state(lines->dsr)}, {"dcd", state(lines->dcd)},
             {"ri", state(lines->ri)}}};
}

Message SearchPatientPassMessage(std::span<const std::string> ports) {
    return {MessageId::SearchPatientPass, {{"ports", JoinedNames(ports)}}};
}

Message SearchNotFoundMessage(const SearchNotFound& notFound) {
    // Paragraphs apart by an empty line: what was searched, then what could not be.
    std::vector<Message> lines = {MessageId::PrinterNotConnected};
    const std::vector<std::string> searched = SearchedPorts(notFound);
    // Three cases meet here: no port was tried, some were searched, or each tried port failed. The
    // last adds nothing at this point, because the failure paragraph below already accounts for
    // those ports and a count of 0 would only confuse.
    if (notFound.triedPorts.empty()) {
        lines.insert(lines.end(), {Lines({}), MessageId::SearchFoundNoPorts});
    } else if (!searched.empty()) {
        // The count is of the searched ports, not the tried ones: five tried with two failed reads
        // as 3, followed by those three names.
        lines.insert(lines.end(), {Lines({}),
                                   {MessageId::SearchTriedPorts,
                                    {{"count", static_cast<long long>(searched.size())},
                                     {"ports", JoinedNames(searched)},
                                     {"attempts", static_cast<long long>(kAttemptsPerPort)}}},
                                   MessageId::SearchCheckPrinter});
    }
    if (!notFound.failedPorts.empty()) {
        // Each error names its port and what to do (the group to join, the program to close).
        lines.insert(lines.end(), {Lines({}), MessageId::PortsNotChecked});
        for (const PortFailure& failure : notFound.failedPorts) lines.push_back(failure.error.message);
    }
    // SearchPrinter fills this list with the ports past the first kMaxSearchPorts. With three
    // ports over the limit, count is 3 and max tells the user why they were left out.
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
    // The outcome must carry an error, since it is dereferenced without a test: call this only for
    // a write that stopped early.
    std::vector<Message> lines = {{MessageId::WriteInterrupted, {{"reason", outcome.error->message}}}};
    // A write that stopped before any setting got through has a message of its own, so the user
    // never reads a list with nothing in it.
    lines.push_back(outcome.sent.empty() ? Message(MessageId::PrinterGotNoSetting)
                                         : Message(MessageId::PrinterGot, {SettingLabels("settings", outcome.sent)}));
    // A failure after the last frame (the port not switched to the printer's new speed) leaves
    // nothing unsent, and an empty list would read as a fault of its own.
    if (!outcome.notSent.empty())
        lines.emplace_back(MessageId::NotSent, std::vector<Argument>{SettingLabels("settings", outcome.notSent)});
    // A port setting the printer took means the old connection settings no longer reach it.
    if (includesPortSetting(outcome.sent)) lines.emplace_back(MessageId::PrinterPortSwitched);
    return Lines(std::move(lines));
}

Message ConnectedStatus(std::string_view port, const LineSettings& settings) {
    return {MessageId::StatusConnected, {{"port", port}, {"settings", LineSettingsText(settings)}}};
}

Message BytesSentResult(std::size_t count) {
    return {MessageId::ResultBytesSent, {{"count", static_cast<long long>(count)}}};
}

Message SettingsWrittenResult(std::size_t count) {
    return {MessageId::ResultSettingsWritten, {{"count", static_cast<long long>(count)}}};
}

std::string AnswerText(const Bytes& answer) {
    // An answer with no printable byte would show only placeholders as text, so it stays in hex
    // alone. An empty answer also takes this path, because none_of holds for an empty range.
    if (std::ranges::none_of(answer, IsPrintableAscii)) return FormatHex(answer);
    return FormatHex(answer) + " (" + PrintableAscii(answer) + ")";
}

Message AnswerShown(const CommandAnswer& answer) {
    // Zero further bytes means the answer is complete, and its text then stands alone without the
    // remark on what was cut.
    if (answer.moreBytes == 0) return Verbatim(AnswerText(answer.bytes));
    return {MessageId::AnswerCut,
            {{"answer", AnswerText(answer.bytes)}, {"more", static_cast<long long>(answer.moreBytes)}}};
}

Message BytesSentAndAnswerResult(std::size_t count, const CommandAnswer& answer) {
    const Argument sent{"count", static_cast<long long>(count)};
    // Emptiness is decided here, before AnswerShown is asked, so that function is not left to word
    // a missing answer.
    if (answer.bytes.empty()) return {MessageId::ResultBytesSentNoAnswer, {sent}};
    return {MessageId::ResultBytesSentAnswer, {sent, {"answer", AnswerShown(answer)}}};
}

bool TurnsOnFlowControl(const SettingsWritePlan& plan) {
    // A step that sets flow control to None does not count, nor does a plan without a flow control
    // step, even if the printer already uses one.
    return std::ranges::any_of(plan.portSteps, [](const PortSettingStep& step) {
        return step.setting == PrinterSetting::ControlFlow &&
               static_cast<FlowControl>(step.value) != FlowControl::None;
    });
}

Message PrinterCheckResult(const LineSettings& settings, const Result<ProbeAnswer>& check,
                           const SettingsWritePlan& plan) {
    Argument where{"settings", LineSettingsText(settings)};
    // A failed check says nothing about whether the printer answers, so it is reported with its
    // reason and not as silence. It must also come first, because check holds no answer to read
    // below when it failed.
    if (!check.ok()) return {MessageId::ResultPrinterNotChecked, {where, {"reason", check.error().message}}};
    if (*check == ProbeAnswer::Answered) return {MessageId::ResultPrinterAnswers, {where}};
    // Only a silent printer gets this far. Flow control is offered as a cause before the general
    // message, which would otherwise hide it.
    if (TurnsOnFlowControl(plan)) return {MessageId::ResultPrinterSilentFlowControl, {where}};
    return {MessageId::ResultPrinterSilent, {where}};
}

namespace {

Message parityChange(int code) {
    switch (static_cast<Parity>(code)) {
        case Parity::None: return MessageId::WriteChangeNoParity;
        default: return {MessageId::WriteChangeParity, {{"parity", ParityText(static_cast<Parity>(code))}}};
    }
}

Message flowChange(int code) {
    const auto flow = SettingValueText(PrinterSetting::ControlFlow, static_cast<std::uint8_t>(code));
    // The missing text is tested first because the line below dereferences it.
    if (!flow || static_cast<FlowControl>(code) == FlowControl::None) return MessageId::WriteChangeNoFlow;
    return {MessageId::WriteChangeFlow, {{"flow", *flow}}};
}

// What the cable must carry for the printer's flow control, if anything.
std::optional<Message> cableNeed(int code) {
    switch (static_cast<FlowControl>(code)) {
        case FlowControl::Hardware: return MessageId::WriteCableNeedsRtsCts;
        case FlowControl::XonXoff: return MessageId::WriteCableXonXoff;
        case FlowControl::None: break;
    }
    // Reached for None and for a code that matches no case: the cable then needs no mention.
    return std::nullopt;
}

Message portChange(const PortSettingStep& step) {
    switch (step.setting) {
        case PrinterSetting::BaudRate: return {MessageId::WriteChangeSpeed, {{"speed", step.value}}};
        case PrinterSetting::BitData: return {MessageId::WriteChangeDataBits, {{"bits", step.value}}};
        case PrinterSetting::Parity: return parityChange(step.value);
        // Flow control has no case of its own, so any setting not listed above is worded as flow
        // control. A new kind of port step needs its case added before this one.
        default: return flowChange(step.value);
    }
}

// The port settings a plan changes, and what the cable then needs, if anything.
struct PortChanges {
    Argument changes;
    std::optional<Message> cable;
};

PortChanges portChanges(const SettingsWritePlan& plan) {
    std::vector<Message> changes;
    std::optional<Message> cable;
    // The changes keep the order of the plan's steps. A speed step followed by a step to hardware
    // flow control gives two changes, and cable becomes the RTS/CTS remark.
    for (const PortSettingStep& step : plan.portSteps) {
        changes.push_back(portChange(step));
        // Only a flow control step can set the remark, and one that turns flow control off leaves
        // it empty.
        if (step.setting == PrinterSetting::ControlFlow) cable = cableNeed(step.value);
    }
    return {{"changes", std::move(changes)}, std::move(cable)};
}

}  // namespace

std::optional<Message> PortSettingsQuestion(const SettingsWritePlan& plan) {
    if (plan.portSteps.empty()) return std::nullopt;
    auto [changes, cable] = portChanges(plan);
    // An absent remark selects an id without a cable argument, so no sentence is left with a gap.
    // The changes are moved in one branch or the other, never both.
    if (!cable) return Message{MessageId::WritePortSettingsQuestion, {std::move(changes)}};
    return Message{MessageId::WritePortSettingsQuestionWithCable, {std::move(changes), {"cable", *cable}}};
}

Message SettingValueNamed(PrinterSetting setting, const std::string& value) {
    // The label goes in as a nested message, while the value is already text and goes in as given.
    return {MessageId::SettingValueNamed, {{"setting", Message(SettingInfo(setting).label)}, {"value", value}}};
}

Message UnseenDefaultsQuestion(std::vector<Message> defaults, const SettingsWritePlan& plan) {
    Argument listed{"defaults", std::move(defaults)};
    // Returning before portChanges keeps an empty list of changes out of the question. The caller
    // therefore needs to ask only one question, whether or not port settings are sent as well.
    if (plan.portSteps.empty()) return {MessageId::WriteDefaultsQuestion, {std::move(listed)}};
    auto [changes, cable] = portChanges(plan);
    if (!cable) return {MessageId::WriteDefaultsAndPortSettingsQuestion, {std::move(listed), std::move(changes)}};
    return {MessageId::WriteDefaultsAndPortSettingsQuestionWithCable,
            {std::move(listed), std::move(changes), {"cable", *cable}}};
}

}  // namespace lomvara
