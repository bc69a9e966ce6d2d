#include "serial/link.h"

#include <gtest/gtest.h>

namespace lomvara {
namespace {

using std::chrono::milliseconds;

// The words the printer and the settings file use, exactly: a near miss is no parity at all.
TEST(ParityFromText, ReadsBackEveryParityTextAndNothingElse) {
    for (const Parity parity : kParities) EXPECT_EQ(ParityFromText(ParityText(parity)), parity);
    // A parity's code is its place in the list, as the printer's parity codes are.
    for (std::size_t code = 0; code < kParities.size(); ++code) EXPECT_EQ(static_cast<std::size_t>(kParities[code]), code);
    for (const std::string_view text : {"", "no", "ODD", "None", "N", "Odd ", " Even", "Even\n", "Mark"})
        EXPECT_EQ(ParityFromText(text), std::nullopt) << text;
}

// Twice the bytes' time on the line, rounded up to the millisecond, and a second more.
TEST(WriteTimeout, FollowsTheTimeTheBytesTakeOnTheLine) {
    const struct {
        std::size_t bytes;
        LineSettings settings;
        milliseconds timeout;
    } cases[] = {
        {25000, {9600, 8, Parity::None}, milliseconds(2 * 26042 + 1000)},  // 10 bits a byte
        {25000, {115200, 8, Parity::None}, milliseconds(2 * 2171 + 1000)},
        {100, {2400, 7, Parity::Even}, milliseconds(2 * 417 + 1000)},      // 10 bits a byte
        {100, {2400, 8, Parity::Odd}, milliseconds(2 * 459 + 1000)},       // 11 bits a byte
        {1, {115200, 8, Parity::None}, milliseconds(2 * 1 + 1000)},
        {0, {9600, 8, Parity::None}, milliseconds(1000)},
        {100, {0, 8, Parity::None}, milliseconds(2 * 417 + 1000)},  // unknown speed: as 2400
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteTimeout(c.bytes, c.settings), c.timeout)
            << c.bytes << " bytes at " << c.settings.baudRate << " bit/s";
    }
}

// The value checks are the caller's: only the shape is the split's.
TEST(SplitPrinterAddress, TakesTheLastThreeFieldsFromTheRightAndLeavesThePortWhole) {
    const struct {
        const char* text;
        std::optional<PrinterAddressFields> fields;
    } cases[] = {
        {"/dev/ttyUSB0:9600:No:8", PrinterAddressFields{"/dev/ttyUSB0", "9600", "No", "8"}},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0:57600:Even:7",
         PrinterAddressFields{"/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0", "57600",
                              "Even", "7"}},
        {"COM3:96O0:no:", PrinterAddressFields{"COM3", "96O0", "no", ""}},
        {"/dev/ttyUSB0:9600:No", std::nullopt},
        {":9600:No:8", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto fields = SplitPrinterAddress(c.text);
        ASSERT_EQ(fields.has_value(), c.fields.has_value()) << c.text;
        if (!fields) continue;
        EXPECT_EQ(fields->port, c.fields->port) << c.text;
        EXPECT_EQ(fields->speed, c.fields->speed) << c.text;
        EXPECT_EQ(fields->parity, c.fields->parity) << c.text;
        EXPECT_EQ(fields->bits, c.fields->bits) << c.text;
    }
}

}  // namespace
}  // namespace lomvara
