#include "session/connection.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/text.h"
#include "protocol/command_set.h"

namespace lomvara {
namespace {

constexpr std::array<Parity, 3> kParities = {Parity::None, Parity::Odd, Parity::Even};

// The field is named by the label the user reads next to it.
Error Unsupported(std::string_view label, std::string_view text) {
    return {ErrorKind::InvalidInput,
            std::string(label) + ": значение «" + std::string(text) + "» не поддерживается"};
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

std::optional<Parity> ParityOf(std::string_view text) {
    for (const Parity parity : kParities)
        if (text == ParityText(parity)) return parity;
    return std::nullopt;
}

}  // namespace

Result<LineSettings> ParseConnectionSettings(const ConnectionTexts& texts) {
    if (IsBlank(texts.port)) return Error{ErrorKind::InvalidInput, "Порт: не указан"};
    const auto speed = LineSpeed(texts.baudRate);
    if (!speed) return Unsupported("Скорость", texts.baudRate);
    const auto dataBits = DataBits(texts.dataBits);
    if (!dataBits) return Unsupported("Биты данных", texts.dataBits);
    const auto parity = ParityOf(texts.parity);
    if (!parity) return Unsupported("Четность", texts.parity);
    return LineSettings{*speed, *dataBits, *parity};
}

Result<std::unique_ptr<Link>> OpenPortFromFields(PortOpener& opener, const ConnectionTexts& texts) {
    const auto settings = ParseConnectionSettings(texts);
    if (!settings.ok()) return settings.error();
    auto link = opener.open(texts.port);
    if (!link.ok()) return link.error();
    if (auto applied = link.value()->applyLineSettings(*settings); !applied.ok()) return applied.error();
    return std::move(link.value());
}

Result<ProbeAnswer> ProbePrinter(Link& link) {
    // Whatever is waiting is a late answer to an earlier probe, not to this one.
    if (auto discarded = link.discardInput(); !discarded.ok()) return discarded.error();
    if (auto written = link.write(StatusProbeFrame()); !written.ok()) return written.error();
    const auto answer = link.readByte();
    if (!answer.ok()) return answer.error();
    return IsProbeAnswered(answer->has_value() ? 1 : 0) ? ProbeAnswer::Answered : ProbeAnswer::Silent;
}

Status ChangeLineSetting(Link& link, LineField field, int value) {
    if (auto drained = link.drainOutput(); !drained.ok()) return drained;
    auto settings = link.lineSettings();
    if (!settings.ok()) return settings.error();
    switch (field) {
    case LineField::BaudRate:
        settings->baudRate = value;
        break;
    case LineField::DataBits:
        settings->dataBits = value;
        break;
    case LineField::Parity:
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
