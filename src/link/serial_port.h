#pragma once
// The serial port on a Linux tty device. Only serial_port.cpp knows termios; everything else
// sees the Link interface.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/link.h"

namespace lomvara {

// A bare name ("ttyUSB0") means the device of that name under /dev; a name with a '/' is a path.
std::string DevicePath(std::string_view portName);

class SerialPort final : public Link {
public:
    // Opens the device for this program alone. The error tells apart a missing device, one
    // that another program holds, one the user may not open, and a path that is no tty.
    static Result<std::unique_ptr<SerialPort>> open(const std::string& portName);
    ~SerialPort() override;

    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    const std::string& path() const { return path_; }

    Result<LineSettings> lineSettings() override;
    Status applyLineSettings(const LineSettings& settings) override;
    Status write(std::span<const std::uint8_t> bytes) override;
    Result<std::optional<std::uint8_t>> readByte() override;
    Status discardInput() override;
    Status drainOutput() override;

private:
    SerialPort(int fd, std::string path, bool pseudoTerminal);

    int fd_;
    std::string path_;
    // A pseudo-terminal always reports 8 data bits and no parity, whatever was asked.
    bool pseudoTerminal_;
};

// For the pseudo-terminal printer, which holds the other side of a tty and must not include
// termios itself: the line speed in force (on a pty master it is the slave's), and raw mode,
// so that the tty neither echoes nor translates the bytes before a program sets it up.
std::optional<int> TerminalLineSpeed(int fd);
bool MakeTerminalRaw(int fd);

class SerialPortOpener final : public PortOpener {
public:
    Result<std::unique_ptr<Link>> open(const std::string& portName) override;
};

}  // namespace lomvara
