// Why a Windows port would not open: a pure decision over the error number and the registry's
// list, so it runs on every platform; only a real Windows shows which numbers its drivers give.

#include <gtest/gtest.h>

#include "serial/port_diagnosis.h"

namespace lomvara {
namespace {

using namespace windows_error;

TEST(WindowsOpenFailure, NamesTheDriverOrTheMissingAdapterByTheRegistryList) {
    struct Case {
        unsigned long error;
        bool listed;
        std::optional<std::string> english;  // none: the usual wording of the error stays
    };
    const std::string notListed = "Port COM7 is not in Windows' list of serial ports: the adapter is not plugged "
                                  "in, or it has no driver. Plug the adapter in; if the port still does not "
                                  "appear, install the adapter's driver.";
    const std::string driverFailed = "Port COM7 is in Windows' list of serial ports but does not open: the "
                                     "adapter's driver did not start, or the device is gone. Plug the adapter in "
                                     "again; if that does not help, look at its state in Device Manager.";
    const Case cases[] = {
        {kGenFailure, true, driverFailed},
        {kDeviceNotConnected, true, driverFailed},
        {kDeviceRemoved, true, driverFailed},
        {kDevNotExist, true, driverFailed},
        {kNotReady, true, driverFailed},
        {kGenFailure, false, notListed},
        {kDeviceNotConnected, false, notListed},
        {kFileNotFound, false, notListed},
        {kPathNotFound, false, notListed},
        {kFileNotFound, true, std::nullopt},  // went between the list and the open: plainly not found
        {5, true, std::nullopt},              // access denied: another program holds it
        {5, false, std::nullopt},
        {32, true, std::nullopt},             // sharing violation
        {87, false, std::nullopt},            // a parameter the driver refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.error << (c.listed ? " listed" : " not listed"));
        const auto failure = WindowsOpenFailure("COM7", c.error, c.listed);
        ASSERT_EQ(failure.has_value(), c.english.has_value());
        if (!failure) continue;
        EXPECT_EQ(failure->kind, ErrorKind::NotFound);
        EXPECT_EQ(Render(failure->message, Language::English), *c.english);
    }
    EXPECT_EQ(Render(WindowsOpenFailure("COM7", kGenFailure, true)->message, Language::Russian),
              "Порт COM7 есть в списке последовательных портов Windows, но не открывается: драйвер адаптера "
              "не запустился или устройство отключено. Переподключите адаптер; если не поможет, посмотрите его "
              "состояние в Диспетчере устройств.");
    EXPECT_EQ(Render(WindowsOpenFailure("COM7", kFileNotFound, false)->message, Language::Russian),
              "Порта COM7 нет в списке последовательных портов Windows: адаптер не подключён или для него не "
              "установлен драйвер. Подключите адаптер; если порт так и не появится, установите драйвер адаптера.");
}

}  // namespace
}  // namespace lomvara
