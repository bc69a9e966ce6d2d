// The Win32 port. Wine maps a COM port to any tty, so the harness (tests/windows) puts a
// pseudo-terminal printer on the Linux side behind the port LOMVARA_TEST_COM_PORT names; the
// tests that need it skip without. A pty carries only the speed: 8 data bits, no parity.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "serial/serial_port.h"
#include "session/connection.h"

namespace lomvara {
namespace {

// getenv gives null for an unset variable, and a std::string must not be built from null; the
// empty string stands for "no port" in REQUIRE_COM_PORT.
std::string ComPortWithPrinter() {
    const char* name = std::getenv("LOMVARA_TEST_COM_PORT");
    return name ? name : "";
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper and the test would run on. It also declares the name in
// the test's own scope, and the closing static_assert takes the caller's semicolon.
#define REQUIRE_COM_PORT(name)                                                          \
    const std::string name = ComPortWithPrinter();                                      \
    if (name.empty()) {                                                                 \
        GTEST_SKIP() << "LOMVARA_TEST_COM_PORT names no COM port with a printer";       \
    }                                                                                   \
    static_assert(true)

TEST(DevicePathWin32, PortNamesGoThroughTheDeviceNamespace) {
    EXPECT_EQ(DevicePath("COM5"), "\\\\.\\COM5");
    EXPECT_EQ(DevicePath("COM12"), "\\\\.\\COM12");
    EXPECT_EQ(DevicePath("\\\\.\\COM12"), "\\\\.\\COM12");
}

TEST(SerialPortWin32, AppliesEachSpeedReadsItBackAndThePrinterAnswers) {
    REQUIRE_COM_PORT(name);
    auto port = SerialPort::open(name);
    ASSERT_TRUE(port.ok()) << port.error().text();
    EXPECT_EQ(port.value()->path(), name);
    // The speed goes up and then down on one open port, so a change that did not take shows as the
    // previous round's speed in the read-back.
    for (const int speed : {9600, 115200, 2400}) {
        const LineSettings settings{speed, 8, Parity::None};
        const auto applied = port.value()->applyLineSettings(settings);
        ASSERT_TRUE(applied.ok()) << applied.error().text();
        EXPECT_EQ(*port.value()->lineSettings(), settings);
        const auto answered = ProbePrinter(*port.value());
        // Silence is a successful result with its own value, so a failed probe and a silent
        // printer are told apart by two checks.
        ASSERT_TRUE(answered.ok()) << answered.error().text();
        EXPECT_EQ(*answered, ProbeAnswer::Answered) << "at " << speed;
    }
}

// The prefix is needed only for opening: path() gives the short name, the same one as after
// opening by that name.
TEST(SerialPortWin32, TheDeviceNamespaceNameOpensThePortUnderItsShortName) {
    REQUIRE_COM_PORT(name);
    auto port = SerialPort::open("\\\\.\\" + name);
    ASSERT_TRUE(port.ok()) << port.error().text();
    EXPECT_EQ(port.value()->path(), name);
}

TEST(SerialPortWin32, RefusedSettingsLeaveTheLineAsItWas) {
    REQUIRE_COM_PORT(name);
    auto port = SerialPort::open(name);
    ASSERT_TRUE(port.ok()) << port.error().text();
    // 19200 differs from both refused speeds. In the second case 9600 is valid and only the 9 data
    // bits are wrong, so a port that set the speed before refusing the rest would read back 9600.
    const LineSettings before{19200, 8, Parity::None};
    ASSERT_TRUE(port.value()->applyLineSettings(before).ok());
    for (const LineSettings refused : {LineSettings{0, 8, Parity::None}, LineSettings{9600, 9, Parity::None}}) {
        const auto applied = port.value()->applyLineSettings(refused);
        ASSERT_FALSE(applied.ok());
        EXPECT_EQ(applied.error().kind, ErrorKind::InvalidInput);
        EXPECT_NE(applied.error().text().find("Порт " + name + " не принимает настройки"), std::string::npos)
            << applied.error().text();
        EXPECT_EQ(*port.value()->lineSettings(), before);
    }
}

// Two failures that need different advice: COM231 is missing from the list, while NUL is a device
// that Windows has but is no serial port.
TEST(SerialPortWin32, WhatCannotBeOpenedIsNamed) {
    struct Case {
        const char* port;
        ErrorKind kind;
        const char* message;
    };
    // No port of that name in the system's list: not plugged in, or no driver.
    for (const Case& c : {Case{"COM231", ErrorKind::NotFound,
                               "Порта COM231 нет в списке последовательных портов Windows: адаптер не подключён "
                               "или для него не установлен драйвер. Подключите адаптер; если порт так и не "
                               "появится, установите драйвер адаптера."},
                          Case{"NUL", ErrorKind::NotSerial, "NUL не является последовательным портом"}}) {
        const auto port = SerialPort::open(c.port);
        ASSERT_FALSE(port.ok()) << c.port;
        EXPECT_EQ(port.error().kind, c.kind) << c.port;
        EXPECT_EQ(port.error().text(), c.message);
    }
}

}  // namespace
}  // namespace lomvara
