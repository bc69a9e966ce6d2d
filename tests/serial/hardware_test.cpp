// Runs against a real adapter only when LOMVARA_TEST_PORT names one; skipped everywhere else.

#include <cstdlib>

#include <gtest/gtest.h>

#include "session/connection.h"
#include "serial/serial_port.h"

namespace lomvara {
namespace {

TEST(RealPort, OpensAppliesSettingsAndProbes) {
    const char* name = std::getenv("LOMVARA_TEST_PORT");
    // A variable that is set but empty counts as unset.
    if (!name || !*name) GTEST_SKIP() << "set LOMVARA_TEST_PORT to a serial port to run this";
    auto port = SerialPort::open(name);
    ASSERT_TRUE(port.ok()) << port.error().text();
    // The two settings differ in speed, data bits and parity, so the second round shows that
    // applied settings can be replaced on an open port.
    for (const LineSettings settings :
         {LineSettings{9600, 7, Parity::Even}, LineSettings{115200, 8, Parity::None}}) {
        const auto applied = port.value()->applyLineSettings(settings);
        ASSERT_TRUE(applied.ok()) << applied.error().text();
        // Read back from the port before probing, so a setting not taken over shows up apart from
        // a silent printer.
        EXPECT_EQ(*port.value()->lineSettings(), settings);
        const auto probe = ProbePrinter(*port.value());
        EXPECT_TRUE(probe.ok()) << probe.error().text();
    }
}

}  // namespace
}  // namespace lomvara
