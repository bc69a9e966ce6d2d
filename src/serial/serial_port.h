#pragma once
// The serial port of the system the program runs on. One source file per platform implements
// it (serial_port_posix.cpp on termios, serial_port_win32.cpp on Win32 communications);
// everything else sees the Link interface.

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "serial/link.h"

namespace lomvara {

// A bare name means the system's device of that name: "ttyUSB0" is /dev/ttyUSB0 (a name with
// a '/' is a path), "COM12" is \\.\COM12.
std::string DevicePath(std::string_view portName);

// What tells two names of one device from two devices: on POSIX the device number of what the
// name leads to (a link and its target are one port), on Windows the port's own name, in any
// case. A name that leads nowhere is its own device.
std::string DeviceIdentity(std::string_view portName);

// The ports given, one entry per device in the order of its first name, with every name of it.
std::vector<std::vector<std::string>> NamesByDevice(const std::vector<std::string>& ports);

class SerialPort final : public Link {
public:
    // Opens the device for this program alone. The error tells apart a missing device, one
    // that another program holds, one the user may not open, and a path that is no tty.
    // Once a stop is requested (the program's, or the one in the options), writes and reads
    // end with ErrorKind::Cancelled, so the program can close the port as usual and end: on
    // POSIX a wait under way ends at once, on Windows at its time-out (a read's within
    // kReadTimeout).
    static Result<std::unique_ptr<SerialPort>> open(const std::string& portName,
                                                    std::stop_token stop = {},
                                                    const LinkOptions& options = {});
    ~SerialPort() override;

    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    const std::string& path() const { return path_; }

    Result<LineSettings> lineSettings() override;
    Status applyLineSettings(const LineSettings& settings) override;
    Status write(std::span<const std::uint8_t> bytes) override;
    Result<std::optional<std::uint8_t>> readByte() override;
    std::chrono::milliseconds readTimeout() const override { return readTimeout_; }
    Status discardInput() override;
    Status drainOutput() override;
    bool clearedAbandonedFlag() const override;
    bool deviceGone() const override;
    std::optional<HandshakeLines> handshakeLines() override;
    // On POSIX, another live program seen with the port open fails it as busy, named; the
    // exclusive flag is set only then. Nothing to look for on Windows, whose open is exclusive.
    Status claim() override;

private:
    struct Device;  // what the platform's file keeps of the open device
    SerialPort(std::unique_ptr<Device> device, std::string path,
               std::chrono::milliseconds readTimeout);

    std::unique_ptr<Device> device_;
    std::string path_;
    std::chrono::milliseconds readTimeout_;
    std::optional<Status> claimed_;  // the claim's answer, once made
};

// For the platforms' files: settings the port does not take leave it as it was, and say so.
Error RefusedSettingsError(const std::string& portName, const LineSettings& settings);

// A write that did not get through in the time its bytes take on the line, with a margin.
Error WriteTimedOutError(const std::string& portName, std::chrono::milliseconds timeout);

// A write or read given up because the program was asked to end.
Error StoppedError(const std::string& portName);

// For an ending that cannot close the ports as usual (a fault, a program stuck on its way
// out): clears the exclusive flag of every port the program has open, so that the next program
// can open them. Safe in a signal handler. Nothing to do on Windows, where the system closes
// an ended program's handles and with them all it held.
void ReleaseOpenPortsNow();

// From the call on, the signals of a program fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// release the open ports before the program ends as it would have. For main(), once.
void ReleasePortsOnFault();

// Raises the limit of open files to the most the system lets this program have, so that a run
// over hundreds of ports opens them side by side (every open port holds two descriptors on
// POSIX). For main(), once; nothing to do on Windows.
void RaiseOpenFileLimit();

// The busy ports among the failures of SerialPort::open, named by the program that holds each
// (see PortOpener::nameHolders). Nothing to name on Windows, which tells no holder.
void NameBusyPortHolders(std::span<const FailedOpen> failures);

// Every port it opens observes the stop (see SerialPort::open).
class SerialPortOpener final : public PortOpener {
public:
    explicit SerialPortOpener(std::stop_token stop = {}) : stop_(std::move(stop)) {}
    Result<std::unique_ptr<Link>> openLink(const std::string& portName,
                                           const LinkOptions& options) override;
    void nameHolders(std::span<const FailedOpen> failures) override { NameBusyPortHolders(failures); }

private:
    std::stop_token stop_;
};

}  // namespace lomvara
