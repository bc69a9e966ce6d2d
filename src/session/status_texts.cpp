/*
 * Turns the outcomes of a session into Message values: an id that selects the wording, plus named
 * arguments that fill it in. An argument can itself be a message or a list of them, so an error's
 * reason or the planned port changes nest inside the sentence around them. The question asked
 * before a write is built from the plan's port steps alone, and nothing here keeps state between
 * calls.
 */
#include "session/status_texts.h"

#include "serial/link.h"

namespace lomvara {

Message ConnectedStatus(std::string_view port, const LineSettings& settings) {
    return {MessageId::StatusConnected, {{"port", port}, {"settings", LineSettingsText(settings)}}};
}

Message BytesSentResult(std::size_t count) {
    return {MessageId::ResultBytesSent, {{"count", static_cast<long long>(count)}}};
}

Message SettingsWrittenResult(std::size_t count) {
    return {MessageId::ResultSettingsWritten, {{"count", static_cast<long long>(count)}}};
}

// Bytes 0x20 to 0x7E stand for themselves and the rest become dots, so the text has one character
// per byte. The parentheses appear only when some byte is printable: 0D 0A gives plain hex rather
// than a useless "(..)", and so does an empty answer.
std::string AnswerText(const Bytes& answer) {
    std::string readable;
    bool printable = false;
    for (std::uint8_t byte : answer) {
        const bool shown = byte >= 0x20 && byte < 0x7F;
        printable = printable || shown;
        readable += shown ? static_cast<char>(byte) : '.';
    }
    return printable ? FormatHex(answer) + " (" + readable + ")" : FormatHex(answer);
}

Message BytesSentAndAnswerResult(std::size_t count, const Bytes& answer) {
    const Argument sent{"count", static_cast<long long>(count)};
    if (answer.empty()) return {MessageId::ResultBytesSentNoAnswer, {sent}};
    return {MessageId::ResultBytesSentAnswer, {sent, {"answer", AnswerText(answer)}}};
}

Message PrinterCheckResult(const LineSettings& settings, const Result<ProbeAnswer>& check) {
    Argument where{"settings", LineSettingsText(settings)};
    // Must come first: the result holds an answer to compare only when the check itself succeeded.
    if (!check.ok()) return {MessageId::ResultPrinterNotChecked, {where, {"reason", check.error().message}}};
    if (*check == ProbeAnswer::Answered) return {MessageId::ResultPrinterAnswers, {where}};
    // The printer's flow control is the usual culprit: the cable may lack the lines it now wants.
    return {MessageId::ResultPrinterSilent, {where}};
}

namespace {

// The flow-control codes of the set-parameter frame.
constexpr int kFlowXonXoff = 1;
constexpr int kFlowHardware = 2;

Message parityChange(int code) {
    switch (static_cast<Parity>(code)) {
        case Parity::None: return MessageId::WriteChangeNoParity;
        default: return {MessageId::WriteChangeParity, {{"parity", ParityText(static_cast<Parity>(code))}}};
    }
}

// Any code but the two named ones reads as no flow control.
Message flowChange(int code) {
    switch (code) {
        case kFlowXonXoff: return {MessageId::WriteChangeFlow, {{"flow", "Xon/Xoff"}}};
        case kFlowHardware: return {MessageId::WriteChangeFlow, {{"flow", "Hardware"}}};
        default: return MessageId::WriteChangeNoFlow;
    }
}

// Speed, data bits and parity are worded from step.value, flow control from the frame's last byte,
// so that frame must not be empty.
Message portChange(const PortSettingStep& step) {
    switch (step.setting) {
        case PrinterSetting::BaudRate: return {MessageId::WriteChangeSpeed, {{"speed", step.value}}};
        case PrinterSetting::BitData: return {MessageId::WriteChangeDataBits, {{"bits", step.value}}};
        case PrinterSetting::Parity: return parityChange(step.value);
        default: return flowChange(step.frame.back());  // the frame ends in the value byte
    }
}

}  // namespace

// A step that turns on hardware flow control adds its change to the list and also sets the RTS/CTS
// cable note. Flow control switched off is still listed, but sets no note, so the shorter question
// is asked.
std::optional<Message> PortSettingsQuestion(const SettingsWritePlan& plan) {
    if (plan.portSteps.empty()) return std::nullopt;
    std::vector<Message> changes;
    std::optional<Message> cable;
    for (const PortSettingStep& step : plan.portSteps) {
        changes.push_back(portChange(step));
        if (step.setting != PrinterSetting::ControlFlow) continue;
        if (step.frame.back() == kFlowHardware) cable = MessageId::WriteCableNeedsRtsCts;
        if (step.frame.back() == kFlowXonXoff) cable = MessageId::WriteCableXonXoff;
    }
    Argument listed{"changes", std::move(changes)};
    if (!cable) return Message{MessageId::WritePortSettingsQuestion, {std::move(listed)}};
    return Message{MessageId::WritePortSettingsQuestionWithCable, {std::move(listed), {"cable", *cable}}};
}

}  // namespace lomvara
