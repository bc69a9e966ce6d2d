/*
 * Pins down the exact bytes of the command frames and the way a setting typed as text becomes the
 * value byte of such a frame. The settings table is compared with a copy written out here, so a
 * changed code, default or order shows up as a failure. The lists of accepted texts then drive
 * loops that encode each text and read the byte back, while a parameterised suite adds single
 * texts with their expected byte or refusal. A last table fixes the wording of refusals. The tests
 * share no mutable state and can run in any order.
 */
#include "protocol/command_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace lomvara {
namespace {

// A parameter frame is the prefix 1B 26 50, then the setting's code, then its value. In the first
// such case 0x50 stands both in the prefix and as the value, and in the second a zero value must
// still be sent as a byte of its own.
TEST(Frames, HaveTheirExactBytes) {
    EXPECT_EQ(StatusProbeFrame(), (Bytes{0x1B, 0x76}));
    EXPECT_EQ(FullCutFrame(), (Bytes{0x1B, 0x69}));
    EXPECT_EQ(SetParameterFrame(0x35, 0x50), (Bytes{0x1B, 0x26, 0x50, 0x35, 0x50}));
    EXPECT_EQ(SetParameterFrame(0x98, 0x00), (Bytes{0x1B, 0x26, 0x50, 0x98, 0x00}));
}

TEST(Frames, AProbeIsAnsweredByExactlyOneByte) {
    EXPECT_FALSE(IsProbeAnswered(0));
    EXPECT_TRUE(IsProbeAnswered(1));
    EXPECT_FALSE(IsProbeAnswered(2));
}

// The table is read in three ways that must agree: by index, by enumerator and by key. The
// expected rows repeat its contents on purpose, since values taken from the table itself would
// prove nothing.
TEST(SettingsTable, HoldsTheTwelveSettingsInScreenOrder) {
    struct Row {
        std::string_view key;
        std::uint8_t code;
        SettingGroup group;
        std::string_view defaultText;
    };
    // Row order matters: row i is compared with entry i of the table. TypePaper, for example, has
    // code 0x05 but comes after WidthPaper with 0x35, so the order does not follow the codes.
    const Row expected[] = {
        {"BaudRate", 0x01, SettingGroup::Port, "115200"},
        {"BitData", 0x02, SettingGroup::Port, "8"},
        {"Parity", 0x03, SettingGroup::Port, "No"},
        {"ControlFlow", 0x04, SettingGroup::Port, "Hardware"},
        {"WidthPaper", 0x35, SettingGroup::Batch, "60"},
        {"TypePaper", 0x05, SettingGroup::Batch, "3"},
        {"LengthPaperBeforeCut", 0x2F, SettingGroup::Batch, "0"},
        {"Retraction", 0x2D, SettingGroup::Batch, "3"},
        {"TimePresenting", 0x34, SettingGroup::Batch, "3"},
        {"HeightPrintedLine", 0x7E, SettingGroup::Batch, "24"},
        {"LengthPaperBeforeStop", 0x7F, SettingGroup::Batch, "90"},
        {"IDPrinter", 0x98, SettingGroup::Batch, "74"},
    };
    // A set drops duplicates, so two settings rendered with the same label would leave it smaller
    // than the number of settings.
    std::set<std::string> labels;
    for (std::size_t i = 0; i < kPrinterSettingCount; ++i) {
        const PrinterSettingInfo& info = AllPrinterSettings()[i];
        SCOPED_TRACE(info.key);
        // An enumerator's number must equal its place in the table. Code that casts an index to
        // PrinterSetting, as the settings fuzz target does, relies on this.
        EXPECT_EQ(static_cast<std::size_t>(info.setting), i);
        // Compares addresses, not contents: SettingInfo must hand out the table's own entry and
        // not a copy.
        EXPECT_EQ(&SettingInfo(info.setting), &info);
        EXPECT_EQ(info.key, expected[i].key);
        EXPECT_EQ(info.code, expected[i].code);
        EXPECT_EQ(info.group, expected[i].group);
        EXPECT_EQ(info.defaultText, expected[i].defaultText);
        EXPECT_EQ(SettingByKey(info.key), info.setting);
        labels.insert(Render(info.label));
    }
    EXPECT_EQ(labels.size(), kPrinterSettingCount);
    // Keys match by exact case, and an empty key finds nothing instead of falling back to some
    // setting.
    EXPECT_EQ(SettingByKey("baudrate"), std::nullopt);
    EXPECT_EQ(SettingByKey(""), std::nullopt);
}

// Vector equality also checks the order of the choices, the same order in which refusal messages
// list them.
TEST(AcceptedTexts, ListTheChoicesOfListedSettingsOnly) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(AcceptedTexts(PrinterSetting::BaudRate),
              (V{"2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(AcceptedTexts(PrinterSetting::BitData), (V{"7", "8"}));
    EXPECT_EQ(AcceptedTexts(PrinterSetting::Parity), (V{"No", "Odd", "Even"}));
    EXPECT_EQ(AcceptedTexts(PrinterSetting::ControlFlow), (V{"No", "Xon/Xoff", "Hardware"}));
    EXPECT_EQ(AcceptedTexts(PrinterSetting::WidthPaper), (V{"60", "80"}));
    EXPECT_EQ(AcceptedTexts(PrinterSetting::TypePaper), (V{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(AcceptedTexts(PrinterSetting::TimePresenting),
              (V{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // An empty list marks a setting that takes a range of numbers instead of fixed choices, so the
    // loops over accepted texts pass over it.
    EXPECT_TRUE(AcceptedTexts(PrinterSetting::Retraction).empty());
    // Every listed text is accepted as it stands.
    for (const PrinterSettingInfo& info : AllPrinterSettings())
        for (std::string_view text : AcceptedTexts(info.setting))
            EXPECT_TRUE(EncodeSettingValue(info.setting, text).ok()) << info.key << " " << text;
}

// Messages name a value by the text that chose it, so the byte must read back to that text.
TEST(SettingValueText, ReadsBackTheTextOfEveryListedValue) {
    using S = PrinterSetting;
    // Each row gives a byte and the text it should be named by, or nothing when no listed choice
    // has that byte. For BaudRate, 0x60 is 96 and names 9600, while 0x0B is 11 and names 115200.
    const struct {
        S setting;
        std::uint8_t value;
        std::optional<std::string_view> text;
    } cases[] = {
        {S::ControlFlow, 0, "No"},
        {S::ControlFlow, 1, "Xon/Xoff"},
        {S::ControlFlow, 2, "Hardware"},
        {S::ControlFlow, 3, std::nullopt},
        {S::Parity, 2, "Even"},
        {S::BaudRate, 0x60, "9600"},
        {S::BaudRate, 0x0B, "115200"},
        {S::BaudRate, 9, std::nullopt},  // neither a speed's code nor a speed / 1000
        {S::WidthPaper, 0x50, "80"},
        {S::WidthPaper, 80, "80"},
        {S::WidthPaper, 60 + 1, std::nullopt},
        {S::TypePaper, 6, std::nullopt},
        // A setting that takes a range has no list to name a value from.
        {S::Retraction, 3, std::nullopt},
        {S::IDPrinter, 74, std::nullopt},
    };
    // The cast to int makes a failure show the value as a number, because a uint8_t would be
    // streamed as a character.
    for (const auto& c : cases)
        EXPECT_EQ(SettingValueText(c.setting, c.value), c.text) << SettingInfo(c.setting).key << " " << int(c.value);
    // Both ways round for every listed text.
    for (const PrinterSettingInfo& info : AllPrinterSettings())
        for (std::string_view text : AcceptedTexts(info.setting))
            EXPECT_EQ(SettingValueText(info.setting, *EncodeSettingValue(info.setting, text)), text) << info.key;
}

// Other tests compare Bytes directly, so their failure output depends on this printer being found
// by GoogleTest. Its default for a container would list the elements in braces.
TEST(Bytes, PrintAsHexInTestMessages) {
    EXPECT_EQ(::testing::PrintToString(Bytes{0x1B, 0x26, 0x50, 0x01, 0x0B}), "1B 26 50 01 0B");
}

// The sign must touch the first digit, and whatever follows the digits is ignored. A number
// outside the range of int gives nothing, the same result as a text without digits, so a caller
// who must tell the two apart has to look at the text again.
TEST(LeadingDecimalNumber, TakesTheDigitsAfterBlanksAndOneSign) {
    EXPECT_EQ(LeadingDecimalNumber("9600 bps"), 9600);
    EXPECT_EQ(LeadingDecimalNumber(" \t\n8"), 8);
    EXPECT_EQ(LeadingDecimalNumber("-15"), -15);
    EXPECT_EQ(LeadingDecimalNumber("+7x"), 7);
    EXPECT_EQ(LeadingDecimalNumber("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 alone does not fit a 32-bit int, and the minus
    // would be applied only after the literal had taken a wider type.
    EXPECT_EQ(LeadingDecimalNumber("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(LeadingDecimalNumber("2147483648"), std::nullopt);
    EXPECT_EQ(LeadingDecimalNumber("99999999999999999999999"), std::nullopt);
    EXPECT_EQ(LeadingDecimalNumber("abc"), std::nullopt);
    EXPECT_EQ(LeadingDecimalNumber("- 5"), std::nullopt);
    EXPECT_EQ(LeadingDecimalNumber("+-5"), std::nullopt);
    EXPECT_EQ(LeadingDecimalNumber(""), std::nullopt);
}

struct EncodeCase {
    PrinterSetting setting;
    std::string_view text;
    std::optional<std::uint8_t> value;  // nothing: the text is not recognised
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EncodeCase. A case then prints as BaudRate '1200' instead of a dump of the struct's bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << SettingInfo(c.setting).key << " '" << c.text << "'";
}

class EncodeSettingValueTest : public testing::TestWithParam<EncodeCase> {};

// The ASSERT lines return before the result is read the wrong way: the value is taken only after
// success, the error only after refusal. The text streamed after an assertion is evaluated only if
// it fails, so *result in the refusal branch is read just when a value exists.
TEST_P(EncodeSettingValueTest, GivesTheValueByteOrRefuses) {
    const EncodeCase& c = GetParam();
    const Result<std::uint8_t> result = EncodeSettingValue(c.setting, c.text);
    if (c.value) {
        ASSERT_TRUE(result.ok()) << result.error().text();
        EXPECT_EQ(*result, *c.value);
    } else {
        ASSERT_FALSE(result.ok()) << "gave " << int(*result);
        EXPECT_EQ(result.error().kind, ErrorKind::InvalidInput);
        EXPECT_FALSE(result.error().text().empty());
    }
}

using S = PrinterSetting;
// Converts to an empty optional in EncodeCase, so a refused row is easy to tell from one whose
// byte is 0x00.
constexpr std::nullopt_t kRefused = std::nullopt;

// Three kinds of setting are covered. Parity and ControlFlow match their text exactly, so "odd"
// and "Odd " are refused. The others take the leading number and either look it up in a list or
// check a range. LengthPaperBeforeStop is divided by ten, rounding down: 95 gives 9 and 9 gives 0.
// Its range is checked before the division, since 2551 is refused although 2551 / 10 would still
// fit as 255.
INSTANTIATE_TEST_SUITE_P(
    AllSettings, EncodeSettingValueTest,
    testing::Values(
        EncodeCase{S::BaudRate, "2400", 0x18}, EncodeCase{S::BaudRate, "4800", 0x30},
        EncodeCase{S::BaudRate, "9600", 0x60}, EncodeCase{S::BaudRate, "19200", 0x13},
        EncodeCase{S::BaudRate, "38400", 0x26}, EncodeCase{S::BaudRate, "57600", 0x39},
        EncodeCase{S::BaudRate, "115200", 0x0B}, EncodeCase{S::BaudRate, "9600 bps", 0x60},
        EncodeCase{S::BaudRate, "1200", kRefused}, EncodeCase{S::BaudRate, "abc", kRefused},
        EncodeCase{S::BaudRate, "4294976896", kRefused},  // 9600 after a 32-bit wrap
        EncodeCase{S::BitData, "8", 0x08}, EncodeCase{S::BitData, " 7", 0x07},
        EncodeCase{S::BitData, "9", kRefused}, EncodeCase{S::BitData, "x", kRefused},
        EncodeCase{S::Parity, "No", 0x00}, EncodeCase{S::Parity, "Odd", 0x01},
        EncodeCase{S::Parity, "Even", 0x02}, EncodeCase{S::Parity, "odd", kRefused},
        EncodeCase{S::Parity, "Odd ", kRefused}, EncodeCase{S::Parity, "Xon/Xoff", kRefused},
        EncodeCase{S::ControlFlow, "No", 0x00}, EncodeCase{S::ControlFlow, "Xon/Xoff", 0x01},
        EncodeCase{S::ControlFlow, "Hardware", 0x02},
        EncodeCase{S::ControlFlow, "hardware", kRefused},
        EncodeCase{S::WidthPaper, "60", 0x3C}, EncodeCase{S::WidthPaper, "80", 0x50},
        EncodeCase{S::WidthPaper, "58", kRefused},
        EncodeCase{S::TypePaper, "0", 0x00}, EncodeCase{S::TypePaper, "5", 0x05},
        EncodeCase{S::TypePaper, "6", kRefused}, EncodeCase{S::TypePaper, "abc", kRefused},
        EncodeCase{S::TypePaper, "-1", kRefused},
        EncodeCase{S::TimePresenting, "0", 0x00}, EncodeCase{S::TimePresenting, "7", 0x07},
        EncodeCase{S::TimePresenting, "9", 0x09}, EncodeCase{S::TimePresenting, "10", kRefused},
        EncodeCase{S::TimePresenting, "abc", kRefused},
        EncodeCase{S::LengthPaperBeforeCut, "0", 0x00},
        EncodeCase{S::LengthPaperBeforeCut, "255", 0xFF},
        EncodeCase{S::LengthPaperBeforeCut, "256", kRefused},
        EncodeCase{S::LengthPaperBeforeCut, "300", kRefused},
        EncodeCase{S::LengthPaperBeforeCut, "-1", kRefused},
        EncodeCase{S::LengthPaperBeforeCut, "abc", kRefused},
        EncodeCase{S::LengthPaperBeforeCut, "4294967297", kRefused},  // 1 after a 32-bit wrap
        EncodeCase{S::Retraction, "0", 0x00}, EncodeCase{S::Retraction, "3 сек", 0x03},
        EncodeCase{S::Retraction, "256", kRefused},
        EncodeCase{S::HeightPrintedLine, "24", 0x18},
        EncodeCase{S::HeightPrintedLine, "-0", 0x00},
        EncodeCase{S::HeightPrintedLine, "1000", kRefused},
        EncodeCase{S::IDPrinter, "74", 0x4A}, EncodeCase{S::IDPrinter, "+255", 0xFF},
        EncodeCase{S::IDPrinter, "-255", kRefused},
        EncodeCase{S::LengthPaperBeforeStop, "2550", 0xFF},
        EncodeCase{S::LengthPaperBeforeStop, "95", 0x09},
        EncodeCase{S::LengthPaperBeforeStop, "9", 0x00},
        EncodeCase{S::LengthPaperBeforeStop, "90", 0x09},
        EncodeCase{S::LengthPaperBeforeStop, "2560", kRefused},
        EncodeCase{S::LengthPaperBeforeStop, "2551", kRefused},
        EncodeCase{S::LengthPaperBeforeStop, "-15", kRefused},
        EncodeCase{S::IDPrinter, "   ", kRefused}, EncodeCase{S::Parity, " \t", kRefused},
        EncodeCase{S::TypePaper, "", kRefused}));

// An empty or blank text gets its own message even for a setting with a list, as ControlFlow
// shows, so that check comes before the choices are named. The offending text is quoted whole,
// including a tail such as " bps", and ranges are given in the units the user types, hence 0–2550.
TEST(EncodeSettingValue, SaysWhyATextIsRefused) {
    struct Case {
        PrinterSetting setting;
        std::string_view text;
        std::string_view message;
    };
    // A number too large for int must still be reported as unsupported or out of range. Retraction
    // with "99999999999" is such a case: LeadingDecimalNumber gives nothing for it, yet the
    // message must not claim that the text has no number.
    const Case cases[] = {
        {S::BaudRate, "1200",
         "значение «1200» не поддерживается (допустимо: 2400, 4800, 9600, 19200, 38400, 57600, "
         "115200)"},
        {S::BaudRate, "99999999999 bps",
         "значение «99999999999 bps» не поддерживается (допустимо: 2400, 4800, 9600, 19200, 38400, "
         "57600, 115200)"},
        {S::TypePaper, "abc", "в значении «abc» нет числа"},
        {S::TimePresenting, "10", "значение «10» не поддерживается (допустимо: 0, 1, 2, 3, 4, 5, 6, 7, 8, 9)"},
        {S::Parity, "odd", "значение «odd» не поддерживается (допустимо: No, Odd, Even)"},
        {S::ControlFlow, "", "значение не задано"},
        {S::IDPrinter, "300", "значение «300» вне диапазона 0–255"},
        {S::Retraction, "99999999999", "значение «99999999999» вне диапазона 0–255"},
        {S::LengthPaperBeforeStop, "-15", "значение «-15» вне диапазона 0–2550"},
        {S::HeightPrintedLine, "строка", "в значении «строка» нет числа"},
        {S::WidthPaper, "  ", "значение состоит из одних пробелов"},
    };
    for (const Case& c : cases) {
        const Result<std::uint8_t> result = EncodeSettingValue(c.setting, c.text);
        // Stops at the first text that is accepted, because the next line reads an error that
        // would not exist.
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.error().text(), c.message);
    }
}

}  // namespace
}  // namespace lomvara
