// The Win32 communications calls of the program, as the termios calls are in
// serial_port_posix.cpp: the rest of the program sees a port only through Link.
//
// The port is opened without overlapped I/O; COMMTIMEOUTS bound every read and write, so a
// printer that never answers or stops reading cannot hold the program.

#include "serial/serial_port.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

#include "base/text_win32.h"
#include "serial/port_diagnosis.h"
#include "serial/serial_comm_win32.h"

namespace lomvara {

struct SerialPort::Device {
    HANDLE handle;
    // The program's stop and the caller's cancel, looked at before every transfer: a wait
    // under way ends at its own time-out, which COMMTIMEOUTS keep short for a read and to
    // the line time for a write.
    std::stop_token stop;
    std::stop_token cancel;

    bool stopped() const { return stop.stop_requested() || cancel.stop_requested(); }
};

namespace {

// Opening and transferring give some error numbers different meanings: access denied on open
// is a port another program holds, during a transfer it is a USB adapter that was pulled out.
enum class Stage { Open, Transfer };

constexpr std::string_view kDevicePrefix = "\\\\.\\";

static_assert(windows_error::kFileNotFound == ERROR_FILE_NOT_FOUND && windows_error::kPathNotFound == ERROR_PATH_NOT_FOUND &&
              windows_error::kNotReady == ERROR_NOT_READY && windows_error::kBadCommand == ERROR_BAD_COMMAND &&
              windows_error::kGenFailure == ERROR_GEN_FAILURE && windows_error::kBadNetPath == ERROR_BAD_NETPATH &&
              windows_error::kDevNotExist == ERROR_DEV_NOT_EXIST && windows_error::kInvalidName == ERROR_INVALID_NAME &&
              windows_error::kDeviceNotConnected == ERROR_DEVICE_NOT_CONNECTED &&
              windows_error::kDeviceRemoved == ERROR_DEVICE_REMOVED);

// The one place where the system's error numbers become errors the user can act on.
Error PortErrorText(DWORD err, const std::string& name, Stage stage) {
    if (stage == Stage::Open) {
        if (auto cause = WindowsOpenFailure(name, err, SerialCommListsPort(name))) return *cause;
    }
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return {ErrorKind::NotFound, {MessageId::PortNotFound, {{"port", name}}}};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        // A port held by another program is refused as access denied; a USB adapter pulled
        // out under an open handle answers the same to every transfer.
        if (stage == Stage::Open) return {ErrorKind::Busy, {MessageId::PortBusy, {{"port", name}}}};
        return {ErrorKind::Vanished, {MessageId::PortVanished, {{"port", name}}}};
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_OPERATION_ABORTED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEV_NOT_EXIST:
        if (stage == Stage::Transfer)
            return {ErrorKind::Vanished, {MessageId::PortVanished, {{"port", name}}}};
        return {ErrorKind::NotFound, {MessageId::PortNotFound, {{"port", name}}}};
    case ERROR_SEM_TIMEOUT:
        return {ErrorKind::Timeout, {MessageId::PortTimedOut, {{"port", name}}}};
    default:
        break;
    }
    return {ErrorKind::Io, {MessageId::PortSystemError, {{"port", name}, {"reason", WindowsErrorText(err)}}}};
}

Error PortError(DWORD err, const std::string& name, Stage stage) {
    Error error = PortErrorText(err, name, stage);
    error.systemError = static_cast<int>(err);
    return error;
}

Error LastPortError(const std::string& name, Stage stage) {
    return PortError(::GetLastError(), name, stage);
}

BYTE ParityCode(Parity parity) {
    switch (parity) {
    case Parity::Odd: return ODDPARITY;
    case Parity::Even: return EVENPARITY;
    case Parity::None: break;
    }
    return NOPARITY;
}

// Our settings on top of what the port reported: one stop bit, no flow control of either
// kind, and every byte passed through as it is (the printer's frames are binary).
void SetLine(DCB& dcb, const LineSettings& settings) {
    dcb.BaudRate = static_cast<DWORD>(settings.baudRate);
    dcb.ByteSize = static_cast<BYTE>(settings.dataBits);
    dcb.Parity = ParityCode(settings.parity);
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = settings.parity != Parity::None;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
}

bool LineTaken(const DCB& wanted, const DCB& actual) {
    return wanted.BaudRate == actual.BaudRate && wanted.ByteSize == actual.ByteSize &&
           wanted.Parity == actual.Parity && wanted.StopBits == actual.StopBits &&
           wanted.fOutxCtsFlow == actual.fOutxCtsFlow && wanted.fOutX == actual.fOutX;
}

// A read returns the first byte that arrives, or nothing after the read time-out; a write gives
// up after the given time.
bool SetTimeouts(HANDLE handle, std::chrono::milliseconds read, std::chrono::milliseconds write) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(read.count());
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(write.count());
    return ::SetCommTimeouts(handle, &timeouts) != 0;
}

std::chrono::milliseconds ReadSlice(std::chrono::milliseconds readTimeout) {
    return std::min(readTimeout, kReadTimeout);
}

LineSettings SettingsOf(const DCB& dcb) {
    LineSettings settings;
    settings.baudRate = static_cast<int>(dcb.BaudRate);
    settings.dataBits = dcb.ByteSize;
    if (dcb.Parity == ODDPARITY) settings.parity = Parity::Odd;
    if (dcb.Parity == EVENPARITY) settings.parity = Parity::Even;
    return settings;
}

}  // namespace

// Windows' port names are case-blind: "com3" and "\\.\COM3" are one port.
std::string DeviceIdentity(std::string_view portName) {
    std::string identity = DevicePath(portName);
    for (char& c : identity)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return identity;
}

std::string DevicePath(std::string_view portName) {
    if (portName.starts_with(kDevicePrefix)) return std::string(portName);
    // "COM10" and above are reachable only through the device namespace.
    return std::string(kDevicePrefix) + std::string(portName);
}

Result<std::unique_ptr<SerialPort>> SerialPort::open(const std::string& portName,
                                                     std::stop_token stop,
                                                     const LinkOptions& options) {
    std::string name = portName;
    if (name.starts_with(kDevicePrefix)) name.erase(0, kDevicePrefix.size());
    // Share mode 0: no other program may open the port while we hold it.
    const HANDLE handle = ::CreateFileW(WideFromUtf8(DevicePath(portName)).c_str(), GENERIC_READ | GENERIC_WRITE,
                                        0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastPortError(name, Stage::Open);
    auto device = std::make_unique<Device>(handle, std::move(stop), options.stop);
    auto port = std::unique_ptr<SerialPort>(new SerialPort(std::move(device), name, options.readTimeout));
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // A device that has no line state (a disk, the NUL device) is no serial port, whatever
    // error its driver gives for the question.
    if (!::GetCommState(handle, &dcb))
        return Error{ErrorKind::NotSerial, {MessageId::PortNotSerial, {{"port", name}}}};
    if (!SetTimeouts(handle, ReadSlice(options.readTimeout), WriteTimeout(0, SettingsOf(dcb))))
        return LastPortError(name, Stage::Open);
    return port;
}

SerialPort::SerialPort(std::unique_ptr<Device> device, std::string path,
                       std::chrono::milliseconds readTimeout)
    : device_(std::move(device)), path_(std::move(path)), readTimeout_(readTimeout) {}

SerialPort::~SerialPort() { ::CloseHandle(device_->handle); }

Result<LineSettings> SerialPort::lineSettings() {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(device_->handle, &dcb)) return LastPortError(path_, Stage::Transfer);
    return SettingsOf(dcb);
}

Status SerialPort::applyLineSettings(const LineSettings& settings) {
    if (settings.baudRate <= 0 || settings.dataBits < 5 || settings.dataBits > 8)
        return RefusedSettingsError(path_, settings);
    DCB old{};
    old.DCBlength = sizeof old;
    if (!::GetCommState(device_->handle, &old)) return LastPortError(path_, Stage::Transfer);
    DCB wanted = old;
    SetLine(wanted, settings);
    if (!::SetCommState(device_->handle, &wanted)) {
        const DWORD err = ::GetLastError();
        ::SetCommState(device_->handle, &old);
        if (err == ERROR_INVALID_PARAMETER) return RefusedSettingsError(path_, settings);
        return PortError(err, path_, Stage::Transfer);
    }
    // Drivers round speeds they cannot make; only reading back shows it.
    DCB actual{};
    actual.DCBlength = sizeof actual;
    if (!::GetCommState(device_->handle, &actual)) return LastPortError(path_, Stage::Transfer);
    if (!LineTaken(wanted, actual)) {
        ::SetCommState(device_->handle, &old);
        return RefusedSettingsError(path_, settings);
    }
    return {};
}

Status SerialPort::write(std::span<const std::uint8_t> bytes) {
    if (device_->stopped()) return StoppedError(path_);
    const auto settings = lineSettings();
    if (!settings.ok()) return settings.error();
    const auto timeout = WriteTimeout(bytes.size(), *settings);
    if (!SetTimeouts(device_->handle, ReadSlice(readTimeout_), timeout))
        return LastPortError(path_, Stage::Transfer);
    DWORD written = 0;
    if (!::WriteFile(device_->handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return LastPortError(path_, Stage::Transfer);
    // A write that returns short has run out of its time.
    if (written < bytes.size()) return WriteTimedOutError(path_, timeout);
    return {};
}

// A read waits in slices of at most kReadTimeout, so that a stop ends a longer one as soon.
Result<std::optional<std::uint8_t>> SerialPort::readByte() {
    const auto deadline = std::chrono::steady_clock::now() + readTimeout_;
    do {
        if (device_->stopped()) return StoppedError(path_);
        std::uint8_t byte = 0;
        DWORD count = 0;
        if (!::ReadFile(device_->handle, &byte, 1, &count, nullptr))
            return LastPortError(path_, Stage::Transfer);
        if (count == 1) return std::optional<std::uint8_t>{byte};
    } while (std::chrono::steady_clock::now() < deadline);
    return std::optional<std::uint8_t>{};
}

Status SerialPort::discardInput() {
    if (!::PurgeComm(device_->handle, PURGE_RXCLEAR | PURGE_RXABORT))
        return LastPortError(path_, Stage::Transfer);
    return {};
}

Status SerialPort::drainOutput() {
    if (!::FlushFileBuffers(device_->handle)) return LastPortError(path_, Stage::Transfer);
    return {};
}

// A handle opened with share mode 0 is all the exclusivity there is, and it ends with the
// program however it ends: no flag outlives it, none is ever found left behind.
bool SerialPort::clearedAbandonedFlag() const { return false; }

Status SerialPort::claim() { return {}; }

void NameBusyPortHolders(std::span<const FailedOpen>) {}

void RaiseOpenFileLimit() {}

// A port whose adapter was unplugged answers no question about its line any more. The
// question waits for a transfer under way on the same handle, and reads nothing.
bool SerialPort::deviceGone() const {
    DWORD errors = 0;
    COMSTAT status{};
    return !::ClearCommError(device_->handle, &errors, &status);
}

// Drivers without modem lines (some virtual ports) refuse the question.
std::optional<HandshakeLines> SerialPort::handshakeLines() {
    DWORD status = 0;
    if (!::GetCommModemStatus(device_->handle, &status)) return std::nullopt;
    return HandshakeLines{(status & MS_CTS_ON) != 0, (status & MS_DSR_ON) != 0, (status & MS_RLSD_ON) != 0,
                          (status & MS_RING_ON) != 0};
}

void ReleaseOpenPortsNow() {}

void ReleasePortsOnFault() {}

}  // namespace lomvara
