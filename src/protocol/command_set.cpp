/*
 * Turns the text of a settings field into the single value byte the printer takes, and builds the
 * short command frames that carry such bytes. A constant table gives each setting its key, code,
 * group, label and default, while small lists pair accepted texts with their bytes.
 * EncodeSettingValue turns away empty and blank text, then picks one of three encoders by setting:
 * exact word, listed number or number within a range. The same lists answer the reverse questions,
 * which texts are accepted and which text a byte stands for, so both directions stay in step. A
 * refused text comes back as an InvalidInput error whose message is built from an id and
 * arguments.
 */
#include "protocol/command_set.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <ostream>
#include <span>

#include "base/text.h"
#include "protocol/hex_command.h"

namespace lomvara {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

// TimePresenting travels with code 34: of the two codes the frame table holds for no other
// setting, 34 stands at the ninth place, where the settings batch puts this setting; A0 is
// never sent.
constexpr std::array<PrinterSettingInfo, kPrinterSettingCount> kSettings = {{
    {PrinterSetting::BaudRate, "BaudRate", 0x01, SettingGroup::Port,
     MessageId::SettingBaudRate, "115200"},
    {PrinterSetting::BitData, "BitData", 0x02, SettingGroup::Port,
     MessageId::SettingBitData, "8"},
    {PrinterSetting::Parity, "Parity", 0x03, SettingGroup::Port,
     MessageId::SettingParity, "No"},
    {PrinterSetting::ControlFlow, "ControlFlow", 0x04, SettingGroup::Port,
     MessageId::SettingControlFlow, "Hardware"},
    {PrinterSetting::WidthPaper, "WidthPaper", 0x35, SettingGroup::Batch,
     MessageId::SettingWidthPaper, "60"},
    {PrinterSetting::TypePaper, "TypePaper", 0x05, SettingGroup::Batch,
     MessageId::SettingTypePaper, "3"},
    {PrinterSetting::LengthPaperBeforeCut, "LengthPaperBeforeCut", 0x2F,
     SettingGroup::Batch, MessageId::SettingLengthPaperBeforeCut, "0"},
    {PrinterSetting::Retraction, "Retraction", 0x2D, SettingGroup::Batch,
     MessageId::SettingRetraction, "3"},
    {PrinterSetting::TimePresenting, "TimePresenting", 0x34,
     SettingGroup::Batch, MessageId::SettingTimePresenting, "3"},
    {PrinterSetting::HeightPrintedLine, "HeightPrintedLine", 0x7E,
     SettingGroup::Batch, MessageId::SettingHeightPrintedLine, "24"},
    {PrinterSetting::LengthPaperBeforeStop, "LengthPaperBeforeStop",
     0x7F, SettingGroup::Batch, MessageId::SettingLengthPaperBeforeStop, "90"},
    {PrinterSetting::IDPrinter, "IDPrinter", 0x98, SettingGroup::Batch,
     MessageId::SettingIDPrinter, "74"},
}};

// ---- Leading decimal number ------------------------------------------------------------

enum class NumberStatus { Value, NoDigits, Overflow };

// The value counts only when status is Value; the other two outcomes carry 0 as a filler. It is 64
// bits wide so that a number just past the int32 range can be held and recognised.
struct LeadingNumber {
    NumberStatus status;
    std::int64_t value;
};

// Reads blanks, one sign and digits, and ignores whatever follows: "  -12.7" gives -12. The sign
// must touch the first digit, so "- 5" has no number.
LeadingNumber parseLeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The end is tested before the character is read, because a lone "+" or a text of blanks
    // leaves i at text.size().
    if (i == text.size() || !IsAsciiDigit(text[i])) return {NumberStatus::NoDigits, 0};

    // One past the int32 range either way is enough to tell an overflow.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Testing after each digit keeps the sum small: before the next multiplication it is at
        // most 2147483648, so a digit string of any length can't overflow 64 bits.
        if (magnitude > kLimit) return {NumberStatus::Overflow, 0};
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The loop lets 2147483648 through because its negative is a valid int32. Without the sign it
    // is one too many, and is caught here.
    if (value > std::numeric_limits<std::int32_t>::max()) return {NumberStatus::Overflow, 0};
    return {NumberStatus::Value, value};
}

// ---- Encodings -------------------------------------------------------------------------

Error invalidInput(Message message) { return Error{ErrorKind::InvalidInput, std::move(message)}; }

Error noNumber(std::string_view text) { return invalidInput({MessageId::ValueNoNumber, {{"value", text}}}); }

Error notSupported(std::string_view text, std::string_view accepted) {
    return invalidInput({MessageId::ValueNotSupported, {{"value", text}, {"accepted", accepted}}});
}

// For lists of numbers the text must be written as std::to_string writes it, without a plus sign
// or leading zeros, or encodeListedNumber can't match it. The texts also appear, in list order, in
// the message that names the accepted values.
struct ListEntry {
    std::string_view text;  // the accepted number or word as the user types it
    std::uint8_t value;
};

std::string acceptedList(std::span<const ListEntry> entries) { return Join(entries, ", ", &ListEntry::text); }

// Stands in the order of kLineSpeeds, entry for entry. A new speed goes into both at the same
// place, or the static_assert below stops the build.
constexpr ListEntry kSpeeds[] = {{"2400", 0x18},  {"4800", 0x30},  {"9600", 0x60},
                                 {"19200", 0x13}, {"38400", 0x26}, {"57600", 0x39},
                                 {"115200", 0x0B}};
constexpr ListEntry kDataBits[] = {{"7", 7}, {"8", 8}};
// Here the byte is the number itself: 60 is 0x3C and 80 is 0x50.
constexpr ListEntry kPaperWidths[] = {{"60", 0x3C}, {"80", 0x50}};
// The accepted values of TypePaper.
constexpr ListEntry kContrasts[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}};
// The accepted values of TimePresenting.
constexpr ListEntry kEjectLengths[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
                                       {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}};
constexpr ListEntry kParityCodes[] = {{"No", 0}, {"Odd", 1}, {"Even", 2}};
constexpr ListEntry kFlowControls[] = {{"No", static_cast<std::uint8_t>(FlowControl::None)},
                                       {"Xon/Xoff", static_cast<std::uint8_t>(FlowControl::XonXoff)},
                                       {"Hardware", static_cast<std::uint8_t>(FlowControl::Hardware)}};

// Expects digits only and checks nothing, which is enough for the literals in kSpeeds. It is
// constexpr so that the static_assert can use it.
constexpr int decimalValue(std::string_view digits) {
    int value = 0;
    for (char digit : digits) value = value * 10 + (digit - '0');
    return value;
}

constexpr bool speedsAreTheLineSpeeds() {
    // Equal sizes are required first, so the loop can index both tables with one counter.
    if (std::size(kSpeeds) != kLineSpeeds.size()) return false;
    for (std::size_t i = 0; i < kLineSpeeds.size(); ++i)
        if (decimalValue(kSpeeds[i].text) != kLineSpeeds[i]) return false;
    return true;
}
static_assert(speedsAreTheLineSpeeds(), "the printer's speed codes cover exactly the line speeds");

// The list a setting's text must come from; empty for the settings that take a range.
std::span<const ListEntry> listOf(PrinterSetting setting) {
    // The range settings are named instead of being left to a default, so a compiler that warns
    // about unhandled enumerators points here when a setting is added.
    switch (setting) {
        case PrinterSetting::BaudRate: return kSpeeds;
        case PrinterSetting::BitData: return kDataBits;
        case PrinterSetting::Parity: return kParityCodes;
        case PrinterSetting::ControlFlow: return kFlowControls;
        case PrinterSetting::WidthPaper: return kPaperWidths;
        case PrinterSetting::TypePaper: return kContrasts;
        case PrinterSetting::TimePresenting: return kEjectLengths;
        case PrinterSetting::LengthPaperBeforeCut:
        case PrinterSetting::Retraction:
        case PrinterSetting::HeightPrintedLine:
        case PrinterSetting::LengthPaperBeforeStop:
        case PrinterSetting::IDPrinter: break;
    }
    return {};
}

// Speed table and short lists: the leading number must be one of the listed numbers.
Result<std::uint8_t> encodeListedNumber(std::string_view text, std::span<const ListEntry> entries) {
    const LeadingNumber number = parseLeadingNumber(text);
    if (number.status == NumberStatus::NoDigits) return noNumber(text);
    if (number.status == NumberStatus::Value) {
        // Writing the number back as text removes the user's spelling: "+08 bits" is read as 8,
        // becomes "8" and matches the BitData entry. Text after the number plays no part in the
        // match.
        const std::string digits = std::to_string(number.value);
        for (const ListEntry& entry : entries) {
            if (entry.text == digits) return entry.value;
        }
    }
    // An overflowing number ends here too: it is a number, just not a listed one, so the user sees
    // the accepted values and not the "no number" message.
    return notSupported(text, acceptedList(entries));
}

// Words are compared byte for byte: the printer's names, case included, no trimming.
Result<std::uint8_t> encodeWord(std::string_view text, std::span<const ListEntry> entries) {
    for (const ListEntry& entry : entries) {
        if (entry.text == text) return entry.value;
    }
    return notSupported(text, acceptedList(entries));
}

// A number within the range the field's label promises, divided before it becomes the byte.
Result<std::uint8_t> encodeRangedNumber(std::string_view text, std::int64_t max, int divisor) {
    const LeadingNumber number = parseLeadingNumber(text);
    if (number.status == NumberStatus::NoDigits) return noNumber(text);
    // The limit applies to the number as typed, before the division: with max 2550, the text
    // "2551" is refused although 2551 / 10 would still fit a byte.
    if (number.status == NumberStatus::Overflow || number.value < 0 || number.value > max) {
        return invalidInput({MessageId::ValueOutOfRange, {{"value", text}, {"max", max}}});
    }
    // Callers must keep max / divisor at 255 or below, or the cast would wrap. With divisor 10,
    // "95" gives 9 and "2550" gives 255.
    return static_cast<std::uint8_t>(number.value / divisor);
}

}  // namespace

Bytes StatusProbeFrame() { return {kEsc, 0x76}; }
Bytes FullCutFrame() { return {kEsc, 0x69}; }
// Both bytes go in unchecked. WidthPaper "80" has code 0x35 and value 0x50, giving 1B 26 50 35 50.
Bytes SetParameterFrame(std::uint8_t code, std::uint8_t value) {
    return {kEsc, 0x26, 0x50, code, value};
}
bool IsProbeAnswered(std::size_t bytesRead) { return bytesRead == 1; }

const std::array<PrinterSettingInfo, kPrinterSettingCount>& AllPrinterSettings() { return kSettings; }

// The enumerator's number is the row index, so kSettings must keep the order of PrinterSetting;
// two swapped rows would send one setting's value under the other's code.
const PrinterSettingInfo& SettingInfo(PrinterSetting setting) {
    return kSettings[static_cast<std::size_t>(setting)];
}

std::optional<PrinterSetting> SettingByKey(std::string_view key) {
    for (const PrinterSettingInfo& info : kSettings) {
        if (info.key == key) return info.setting;
    }
    return std::nullopt;
}

std::string LineSpeedList() { return Join(kLineSpeeds, ", "); }

std::optional<std::int32_t> ExactDecimalNumber(std::string_view text) {
    // std::from_chars accepts a leading minus, so "-5" has to be refused before it is called.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;  // no sign
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error covers numbers beyond int32, such as 2147483648; the end test covers leftovers, as
    // in "12a".
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The views point at string literals, so they stay valid for the whole run of the program.
std::vector<std::string_view> AcceptedTexts(PrinterSetting setting) {
    std::vector<std::string_view> texts;
    for (const ListEntry& entry : listOf(setting)) texts.push_back(entry.text);
    return texts;
}

std::optional<std::string_view> SettingValueText(PrinterSetting setting, std::uint8_t value) {
    // No byte occurs twice within a list, so the first match is the only one. Keep it so when
    // adding entries, or a byte would read back as the wrong text.
    for (const ListEntry& entry : listOf(setting))
        if (entry.value == value) return entry.text;
    return std::nullopt;
}

std::optional<std::int32_t> LeadingDecimalNumber(std::string_view text) {
    const LeadingNumber number = parseLeadingNumber(text);
    // Having no digits and being too large look the same to this caller. The encoders call
    // parseLeadingNumber directly because they report the two differently.
    if (number.status != NumberStatus::Value) return std::nullopt;
    return static_cast<std::int32_t>(number.value);
}

Result<std::uint8_t> EncodeSettingValue(PrinterSetting setting, std::string_view text) {
    // These two tests come before the choice of encoder; otherwise a blank text would be reported
    // as an unsupported word for Parity but as a missing number for BaudRate.
    if (text.empty()) return invalidInput({MessageId::ValueNotGiven});
    if (IsBlank(text)) return invalidInput({MessageId::ValueOnlyBlanks});

    switch (setting) {
        case PrinterSetting::Parity:
        case PrinterSetting::ControlFlow: return encodeWord(text, listOf(setting));
        case PrinterSetting::BaudRate:
        case PrinterSetting::BitData:
        case PrinterSetting::WidthPaper:
        case PrinterSetting::TypePaper:
        case PrinterSetting::TimePresenting: return encodeListedNumber(text, listOf(setting));
        case PrinterSetting::LengthPaperBeforeCut:
        case PrinterSetting::Retraction:
        case PrinterSetting::HeightPrintedLine:
        case PrinterSetting::IDPrinter: return encodeRangedNumber(text, 255, 1);
        // Centimetres on screen, tens of centimetres on the wire; the remainder is dropped.
        case PrinterSetting::LengthPaperBeforeStop: return encodeRangedNumber(text, 2550, 10);
    }
    // Each enumerator returns inside the switch, so only a value cast from outside the enum gets
    // here.
    return invalidInput({MessageId::UnknownSetting});
}

// GoogleTest finds this function through the namespace of Bytes, so its name, signature and
// namespace must stay as they are.
void PrintTo(const Bytes& bytes, std::ostream* out) { *out << FormatHex(bytes); }

std::string JoinSettingKeys(const std::vector<PrinterSetting>& settings) {
    return Join(settings, ", ", [](PrinterSetting setting) { return SettingInfo(setting).key; });
}

// The labels are handed on as messages, not finished text, in the order of the given settings.
Argument SettingLabels(std::string name, const std::vector<PrinterSetting>& settings) {
    std::vector<Message> labels;
    for (PrinterSetting setting : settings) labels.emplace_back(SettingInfo(setting).label);
    return {std::move(name), std::move(labels)};
}

}  // namespace lomvara
