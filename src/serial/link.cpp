/*
 * Turns line settings and printer addresses into text, reads some of it back, and works out how
 * long a write may take. The display texts build on one another, from framing to line settings to
 * the whole address. Splitting reads a different form, with colons, and leaves checking the fields
 * to the caller.
 */
#include "serial/link.h"

namespace lomvara {

std::chrono::milliseconds WriteTimeout(std::size_t byteCount, const LineSettings& settings) {
    // A port at a speed the table does not know counts as the slowest a printer takes.
    constexpr long long kSlowestSpeed = 2400;
    const long long parityBits = settings.parity == Parity::None ? 0 : 1;
    const long long bitsPerCharacter = 1 + settings.dataBits + parityBits + 1;
    const long long speed = settings.baudRate > 0 ? settings.baudRate : kSlowestSpeed;
    const long long lineBits = static_cast<long long>(byteCount) * bitsPerCharacter;
    // Adding speed - 1 rounds up to a whole millisecond. 100 bytes at 9600 8-N-1 are 1000 bits, so
    // 105 ms here and a time-out of 1210 ms.
    const long long lineMilliseconds = (lineBits * 1000 + speed - 1) / speed;
    return std::chrono::milliseconds(2 * lineMilliseconds + 1000);
}

std::string_view ParityText(Parity parity) {
    switch (parity) {
    case Parity::Odd: return "Odd";
    case Parity::Even: return "Even";
    case Parity::None: break;
    }
    return "No";
}

std::optional<Parity> ParityFromText(std::string_view text) {
    for (const Parity parity : kParities)
        if (text == ParityText(parity)) return parity;
    return std::nullopt;
}

std::string LineSettingsText(const LineSettings& settings) {
    return std::to_string(settings.baudRate) + ' ' + FramingText(settings);
}

std::string FramingText(const LineSettings& settings) {
    const char parity = settings.parity == Parity::Odd    ? 'O'
                        : settings.parity == Parity::Even ? 'E'
                                                          : 'N';
    return std::to_string(settings.dataBits) + '-' + parity + "-1";
}

std::string PrinterAddressText(const PrinterAddress& address) {
    return address.port + " · " + LineSettingsText(address.settings);
}

std::optional<PrinterAddressFields> SplitPrinterAddress(std::string_view text) {
    PrinterAddressFields fields;
    std::size_t end = text.size();
    for (std::string* field : {&fields.bits, &fields.parity, &fields.speed}) {
        // Each search starts just before the last colon found: "a:b:9600:No:8" yields 8, No and
        // 9600, leaving "a:b" as port. The zero test keeps end - 1 from wrapping on empty text.
        const std::size_t colon = end == 0 ? std::string_view::npos : text.rfind(':', end - 1);
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        field->assign(text.substr(colon + 1, end - colon - 1));
        end = colon;
    }
    fields.port.assign(text.substr(0, end));
    return fields;
}

}  // namespace lomvara
