/*
 * Turns connection texts into line settings, opens ports with them and talks to the printer over
 * the resulting link. The probe functions share one sequence: discard old input, write the probe,
 * then judge a single byte by its arrival time. Changes to a single line field go through one
 * helper, used both on a live link and to predict where the printer listens after a settings
 * write. Failures come back as results, and a link opened here closes when its owner goes out of
 * scope.
 */
#include "session/connection.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "base/text.h"
#include "protocol/command_set.h"
#include "session/settings_write.h"

namespace lomvara {
namespace {

// The field is named by the label the user reads next to it.
Error Unsupported(MessageId label, std::string_view text) {
    return {ErrorKind::InvalidInput, {MessageId::FieldValueNotSupported, {{"field", Message(label)}, {"value", text}}}};
}

std::optional<int> LineSpeed(std::string_view text) {
    const auto number = LeadingDecimalNumber(text);
    if (!number || std::find(kLineSpeeds.begin(), kLineSpeeds.end(), *number) == kLineSpeeds.end())
        return std::nullopt;
    return *number;
}

std::optional<int> DataBits(std::string_view text) {
    const auto number = LeadingDecimalNumber(text);
    if (!number || *number < 5 || *number > 8) return std::nullopt;
    return *number;
}

}  // namespace

// Fields are checked in the order port, speed, data bits, parity, and the first bad one is the one
// reported.
Result<LineSettings> ParseConnectionSettings(const ConnectionTexts& texts) {
    if (IsBlank(texts.port)) return Error{ErrorKind::InvalidInput, {MessageId::PortNotGiven}};
    const auto speed = LineSpeed(texts.baudRate);
    if (!speed) return Unsupported(MessageId::FieldSpeed, texts.baudRate);
    const auto dataBits = DataBits(texts.dataBits);
    if (!dataBits) return Unsupported(MessageId::FieldDataBits, texts.dataBits);
    const auto parity = ParityFromText(texts.parity);
    if (!parity) return Unsupported(MessageId::FieldParity, texts.parity);
    return LineSettings{*speed, *dataBits, *parity};
}

// The texts are parsed before the port is touched, so a bad field opens nothing. If the settings
// are refused, the local link is destroyed on return and the port is released.
Result<std::unique_ptr<Link>> OpenPortFromFields(PortOpener& opener, const ConnectionTexts& texts) {
    const auto settings = ParseConnectionSettings(texts);
    if (!settings.ok()) return settings.error();
    auto link = opener.open(texts.port);
    if (!link.ok()) return link.error();
    if (auto applied = link.value()->applyLineSettings(*settings); !applied.ok()) return applied.error();
    return std::move(link.value());
}

Result<ProbeHearing> ListenToProbe(Link& link) {
    // Whatever is waiting is a late answer to an earlier probe, not to this one.
    if (auto discarded = link.discardInput(); !discarded.ok()) return discarded.error();
    // The read's own time-out starts once the write and whatever watches the link are done,
    // and its wait can end a little past it: a printer answering just later than the time-out
    // would pass now and then, and be credited at the settings tried after its own.
    const auto deadline = std::chrono::steady_clock::now() + link.readTimeout();
    if (auto written = link.write(StatusProbeFrame()); !written.ok()) return written.error();
    const auto byte = link.readByte();
    if (!byte.ok()) return byte.error();
    // The clock is read after the byte arrives and compared with a deadline set before the write.
    // With a 200 ms time-out, a write taking 30 ms and a byte 190 ms later make 220 ms, which is
    // late although the read itself succeeded.
    const bool inTime = std::chrono::steady_clock::now() <= deadline;
    const bool answered = IsProbeAnswered(byte->has_value() ? 1 : 0) && inTime;
    // A late byte is reported as heard, but its value is dropped so nobody mistakes it for this
    // probe's answer.
    if (!answered) return ProbeHearing{ProbeAnswer::Silent, byte->has_value()};
    return ProbeHearing{ProbeAnswer::Answered, true, **byte};
}

Result<ProbeAnswer> ProbePrinter(Link& link) {
    const auto heard = ListenToProbe(link);
    if (!heard.ok()) return heard.error();
    return heard->answer;
}

Result<CommandAnswer> ReadAnswer(Link& link, const Clock& clock) {
    if (auto drained = link.drainOutput(); !drained.ok()) return drained.error();
    // The window opens only after the drain, so time spent sending does not eat into it. It is
    // tested before each read, so a read begun just inside it may finish after it.
    const auto until = clock.now() + kAnswerWindow;
    CommandAnswer answer;
    while (clock.now() < until) {
        const auto byte = link.readByte();
        if (!byte.ok()) return byte.error();
        if (!byte->has_value()) break;
        // Reading goes on past the limit so the excess can be counted: 300 bytes arriving in the
        // window leave 256 kept and moreBytes at 44.
        if (answer.bytes.size() < kMaxAnswerBytes)
            answer.bytes.push_back(**byte);
        else
            ++answer.moreBytes;
    }
    return answer;
}

// Works on its own copy, so the caller's settings stay as they were on error. Only parity is
// checked here; speed and data bits pass through for applyLineSettings to judge.
Result<LineSettings> WithLineField(LineSettings settings, LineField field, int value) {
    switch (field) {
    case LineField::BaudRate:
        settings.baudRate = value;
        break;
    case LineField::DataBits:
        settings.dataBits = value;
        break;
    case LineField::Parity:
        // For parity the value is an index into kParities. The negative test must come before the
        // cast, which would turn -1 into a huge index.
        if (value < 0 || value >= static_cast<int>(kParities.size()))
            return Unsupported(MessageId::FieldParity, std::to_string(value));
        settings.parity = kParities[static_cast<std::size_t>(value)];
        break;
    case LineField::None:
        break;
    }
    return settings;
}

Status ChangeLineSetting(Link& link, LineField field, int value) {
    if (auto drained = link.drainOutput(); !drained.ok()) return drained;
    // The current settings are read from the port, so the fields not being changed keep the values
    // in force.
    auto settings = link.lineSettings();
    if (!settings.ok()) return settings.error();
    auto changed = WithLineField(*settings, field, value);
    if (!changed.ok()) return changed.error();
    return link.applyLineSettings(*changed);
}

LineSettings SettingsAfterWrite(LineSettings connection, const SettingsWritePlan& plan) {
    // Steps apply in plan order, so a later step on the same field wins. A step that cannot be
    // applied is skipped and leaves the result of the earlier ones.
    for (const PortSettingStep& step : plan.portSteps)
        if (auto changed = WithLineField(connection, step.field, step.value); changed.ok())
            connection = *changed;
    return connection;
}

Result<ProbeAnswer> CheckPrinterAt(PortOpener& opener, Clock& clock, const std::string& port,
                                   const LineSettings& settings, const LinkOptions& options) {
    const auto heard = ListenForPrinterAt(opener, clock, port, settings, options);
    if (!heard.ok()) return heard.error();
    return heard->answer;
}

Result<ProbeHearing> ListenForPrinterAt(PortOpener& opener, Clock& clock, const std::string& port,
                                        const LineSettings& settings, const LinkOptions& options) {
    auto link = opener.openAlone(port, options);
    if (!link.ok()) return link.error();
    // The settings go on before the settle wait, and the probe's discard comes after it, so bytes
    // received during the wait are thrown away and not taken for an answer.
    if (auto applied = (*link)->applyLineSettings(settings); !applied.ok()) return applied.error();
    // The printer may still be taking the last frame of the write.
    clock.sleepFor(kPrinterSettleTime);
    return ListenToProbe(**link);
}

}  // namespace lomvara
