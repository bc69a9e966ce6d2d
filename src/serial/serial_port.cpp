// What the platforms' serial ports share (serial_port_posix.cpp, serial_port_win32.cpp).
#include "serial/serial_port.h"

namespace lomvara {

Error RefusedSettingsError(const std::string& portName, const LineSettings& settings) {
    return {ErrorKind::InvalidInput,
            "Порт " + portName + " не принимает настройки: скорость " +
                std::to_string(settings.baudRate) + ", биты данных " +
                std::to_string(settings.dataBits) + ", четность " +
                std::string(ParityText(settings.parity))};
}

Error WriteTimedOutError(const std::string& portName, std::chrono::milliseconds timeout) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeout).count();
    return Error{ErrorKind::Timeout, "Порт " + portName + " не отправил данные за " +
                                         std::to_string(seconds) +
                                         " с: принтер перестал их принимать"};
}

Error StoppedError(const std::string& portName) {
    return Error{ErrorKind::Cancelled, "Обмен с портом " + portName + " остановлен: программа завершается"};
}

Result<std::unique_ptr<Link>> SerialPortOpener::open(const std::string& portName) {
    auto port = SerialPort::open(portName, stop_);
    if (!port.ok()) return port.error();
    return std::unique_ptr<Link>(std::move(port.value()));
}

}  // namespace lomvara
