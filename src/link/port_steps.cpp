/*
 * Checks the connection fields, opens a port with them, and later probes the printer or changes
 * one line setting on the open link. Texts are turned into LineSettings before the opener is
 * called, so a bad field never touches the device. Each step hands the first failure straight back
 * to its caller, and the link's own state is read afresh instead of being remembered here.
 */
#include "link/port_steps.h"

#include <algorithm>
#include <array>
#include <optional>

#include "printer/command_set.h"

namespace lomvara {
namespace {

// The order is a contract: ChangeLineSetting uses the parity number as an index, so 0 is None, 1
// Odd and 2 Even, the same values the printer's frames carry.
constexpr std::array<Parity, 3> kParities = {Parity::None, Parity::Odd, Parity::Even};

// The field is named by the label the user reads next to it.
Error Unsupported(std::string_view label, std::string_view text) {
    return {ErrorKind::InvalidInput,
            std::string(label) + ": значение «" + std::string(text) + "» не поддерживается"};
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || (c >= '\t' && c <= '\r');
    });
}

std::optional<int> LineSpeed(std::string_view text) {
    // Only the leading number counts, so "9600 baud" passes as 9600; it must still be one of
    // kLineSpeeds.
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

std::optional<Parity> ParityOf(std::string_view text) {
    for (const Parity parity : kParities)
        if (text == ParityText(parity)) return parity;
    return std::nullopt;
}

}  // namespace

Result<LineSettings> ParseConnectionSettings(const ConnectionTexts& texts) {
    // The port name is only tested for blanks here; whether it exists shows when it is opened.
    if (IsBlank(texts.port)) return Error{ErrorKind::InvalidInput, "Порт: не указан"};
    const auto speed = LineSpeed(texts.baudRate);
    if (!speed) return Unsupported("Скорость", texts.baudRate);
    const auto dataBits = DataBits(texts.dataBits);
    if (!dataBits) return Unsupported("Биты данных", texts.dataBits);
    const auto parity = ParityOf(texts.parity);
    if (!parity) return Unsupported("Четность", texts.parity);
    return LineSettings{*speed, *dataBits, *parity};
}

std::string_view ParityText(Parity parity) {
    switch (parity) {
    case Parity::Odd: return "Odd";
    case Parity::Even: return "Even";
    // None shares the final return with a value outside the enum, so there is a text for either.
    case Parity::None: break;
    }
    return "No";
}

Result<std::unique_ptr<Link>> OpenPortFromFields(PortOpener& opener, const ConnectionTexts& texts) {
    const auto settings = ParseConnectionSettings(texts);
    if (!settings) return settings.error();
    auto link = opener.open(texts.port);
    if (!link) return link.error();
    // On failure the link is still owned here, so returning the error destroys it.
    if (auto applied = link.value()->applyLineSettings(*settings); !applied) return applied.error();
    return std::move(link.value());
}

Result<bool> ProbePrinter(Link& link) {
    // Whatever is waiting is a late answer to an earlier probe, not to this one.
    if (auto discarded = link.discardInput(); !discarded) return discarded.error();
    if (auto written = link.write(StatusProbeFrame()); !written) return written.error();
    const auto answer = link.readByte();
    if (!answer) return answer.error();
    // No byte is an ordinary "no answer" and gives false; an error is kept for a failing link.
    return IsProbeAnswered(answer->has_value() ? 1 : 0);
}

Status ChangeLineSetting(Link& link, LineField field, int value) {
    // Bytes still queued must leave at the old settings; changed too early, the line would send
    // the rest at a speed or format the printer does not expect.
    if (auto drained = link.drainOutput(); !drained) return drained;
    // Starting from the settings in force keeps the other two fields as they are.
    auto settings = link.lineSettings();
    if (!settings) return settings.error();
    switch (field) {
    case LineField::BaudRate:
        settings->baudRate = value;
        break;
    case LineField::DataBits:
        settings->dataBits = value;
        break;
    case LineField::Parity:
        // The value becomes an array index, so it is checked before the cast.
        if (value < 0 || value >= static_cast<int>(kParities.size()))
            return Unsupported("Четность", std::to_string(value));
        settings->parity = kParities[static_cast<std::size_t>(value)];
        break;
    case LineField::None:
        break;
    }
    return link.applyLineSettings(*settings);
}

}  // namespace lomvara
