#pragma once
// Every byte the program sends to the printer is built here, and nowhere else.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace lomvara {

// A type of its own rather than an alias of the vector, so that it has a printer of its own.
struct Bytes : std::vector<std::uint8_t> {
    using std::vector<std::uint8_t>::vector;
};

Bytes StatusProbeFrame();                                        // 1B 76
Bytes FullCutFrame();                                            // 1B 69
Bytes SetParameterFrame(std::uint8_t code, std::uint8_t value);  // 1B 26 50 code value
bool IsProbeAnswered(std::size_t bytesRead);                     // exactly one byte, any value

// The twelve settings in the order they stand on screen; every loop over them uses this order.
enum class PrinterSetting {
    BaudRate,
    BitData,
    Parity,
    ControlFlow,
    WidthPaper,
    TypePaper,
    LengthPaperBeforeCut,
    Retraction,
    TimePresenting,
    HeightPrintedLine,
    LengthPaperBeforeStop,
    IDPrinter,
};
inline constexpr std::size_t kPrinterSettingCount = 12;

// The printer's flow control, by the value byte that sets it.
enum class FlowControl : std::uint8_t { None = 0, XonXoff = 1, Hardware = 2 };

// Port settings change the printer's own serial line and go out one by one;
// batch settings are collected and written together.
enum class SettingGroup { Port, Batch };

struct PrinterSettingInfo {
    PrinterSetting setting;
    std::string_view key;          // key in the settings file
    std::uint8_t code;             // parameter code of the set-parameter frame
    SettingGroup group;
    MessageId label;               // the field's label as the user reads it, without the colon
    std::string_view defaultText;  // what a settings file gives when it lacks the key
};

const std::array<PrinterSettingInfo, kPrinterSettingCount>& AllPrinterSettings();

// The twelve field texts in PrinterSetting order, UTF-8.
using SettingTexts = std::array<std::string, kPrinterSettingCount>;
const PrinterSettingInfo& SettingInfo(PrinterSetting setting);
std::optional<PrinterSetting> SettingByKey(std::string_view key);  // exact key, as in the file

// "BaudRate, WidthPaper": settings named by their keys, the same in every language.
std::string JoinSettingKeys(const std::vector<PrinterSetting>& settings);
// The settings' labels as one argument of a message, joined by commas.
Argument SettingLabels(std::string name, const std::vector<PrinterSetting>& settings);

// Speeds both sides of the line understand, slowest first.
inline constexpr std::array<int, 7> kLineSpeeds = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Data bits both sides understand.
inline constexpr std::array<int, 2> kDataBitCounts = {7, 8};

// "2400, 4800, ..., 115200": the speeds in messages that list what is accepted.
std::string LineSpeedList();

// The whole text is decimal digits, and nothing else, naming a number up to 32 bits: what a
// command line takes, where "9600abc" is a typing error rather than 9600.
std::optional<std::int32_t> ExactDecimalNumber(std::string_view text);
// The texts a setting accepts from a list, in the order a list shows them; empty for a
// setting that takes any number of a range.
std::vector<std::string_view> AcceptedTexts(PrinterSetting setting);

// The text a value byte of a listed setting stands for: "Xon/Xoff" for ControlFlow's 1, "9600"
// for BaudRate's 0x60. Nothing for a byte the list lacks, or for a setting that takes a range.
std::optional<std::string_view> SettingValueText(PrinterSetting setting, std::uint8_t value);

// Leading blanks, one sign, then decimal digits up to the first other character
// ("9600 bps" is 9600). No digit at all, or a number beyond 32 bits, gives nothing.
std::optional<std::int32_t> LeadingDecimalNumber(std::string_view text);

// The value byte for a field's text. The error's message says why the text is not
// recognised, without the field's label (the caller adds it).
Result<std::uint8_t> EncodeSettingValue(PrinterSetting setting, std::string_view text);

// The bytes as FormatHex writes them (protocol/hex_command.h), for GoogleTest's failure
// messages, which would otherwise show characters.
void PrintTo(const Bytes& bytes, std::ostream* out);

}  // namespace lomvara
