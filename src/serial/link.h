#pragma once
// The open serial port as the rest of the program sees it. SerialPort implements it for
// each platform; tests use a recording fake where the exact order of calls matters.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.h"

namespace lomvara {

enum class Parity : std::uint8_t { None = 0, Odd = 1, Even = 2 };

// In the order lists show them and in the order of their codes.
inline constexpr std::array<Parity, 3> kParities = {Parity::None, Parity::Odd, Parity::Even};

std::string_view ParityText(Parity parity);  // "No", "Odd", "Even"
// The parity whose text this is, byte for byte: the words the printer and the settings
// file use.
std::optional<Parity> ParityFromText(std::string_view text);

// One stop bit and no flow control on our side are implied: the program never uses others.
struct LineSettings {
    int baudRate = 0;
    int dataBits = 8;
    Parity parity = Parity::None;
    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// "9600 8-N-1": line settings as serial tools write them.
std::string LineSettingsText(const LineSettings& settings);
// "8-N-1": the settings without the speed.
std::string FramingText(const LineSettings& settings);

// Where a printer is: its port and the line settings it answers at.
struct PrinterAddress {
    std::string port;
    LineSettings settings;
    friend bool operator==(const PrinterAddress&, const PrinterAddress&) = default;
};

// "/dev/ttyUSB0 · 9600 8-N-1"
std::string PrinterAddressText(const PrinterAddress& address);

// PORT:SPEED:PARITY:BITS as a user types an address, in its four texts, unchecked.
struct PrinterAddressFields {
    std::string port;
    std::string speed;
    std::string parity;
    std::string bits;
};
// Split from the right: a port's name may hold colons of its own
// (/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0). Nothing when the port or a colon
// is missing.
std::optional<PrinterAddressFields> SplitPrinterAddress(std::string_view text);

// A one-byte read waits at most this long for the printer's answer, unless the link was opened
// with another read time-out.
inline constexpr std::chrono::milliseconds kReadTimeout{200};
// How long a write of these bytes may take before the printer counts as no longer reading:
// twice their time on the line (start bit, data bits, parity bit, stop bit each) and a second
// more. A printer that reads keeps well within it, and one that stopped is given up on in
// seconds rather than hours.
std::chrono::milliseconds WriteTimeout(std::size_t byteCount, const LineSettings& settings);

// The input lines of the port's handshake as the device sees them: on while the other side
// drives them. A printer that is switched on usually raises DSR and CTS.
struct HandshakeLines {
    bool cts = false;
    bool dsr = false;
    bool dcd = false;  // carrier detect
    bool ri = false;   // ring indicator
    friend bool operator==(const HandshakeLines&, const HandshakeLines&) = default;
};

class Link {
public:
    virtual ~Link() = default;

    virtual Result<LineSettings> lineSettings() = 0;
    // Refused settings leave the port exactly as it was.
    virtual Status applyLineSettings(const LineSettings& settings) = 0;
    virtual Status write(std::span<const std::uint8_t> bytes) = 0;
    // The byte as soon as it arrives, or nothing after readTimeout().
    virtual Result<std::optional<std::uint8_t>> readByte() = 0;
    // Fixed when the link is opened.
    virtual std::chrono::milliseconds readTimeout() const = 0;
    virtual Status discardInput() = 0;
    // Returns once every written byte has left at the current line settings.
    virtual Status drainOutput() = 0;
    // Whether opening found the port's exclusive flag left behind by a program that ended
    // without closing it (killed outright), and cleared it.
    virtual bool clearedAbandonedFlag() const = 0;
    // Whether the port's device went away (its adapter was unplugged). Reads nothing and
    // waits for nothing, so it can be asked a few times a second while the port is idle.
    virtual bool deviceGone() const = 0;
    // The lines as they are now; nothing where the port cannot tell (a pseudo-terminal, some
    // adapters).
    virtual std::optional<HandshakeLines> handshakeLines() = 0;
    // Makes the port this program's before anything goes out on it. A link opened with
    // HolderCheck::AtClaim looks here for another live program that has the port open, and
    // fails as busy, naming it, with the port untouched; any other link was claimed at its open.
    // Later calls give the first one's answer.
    virtual Status claim() = 0;
};

// When an open looks for another live program holding the port, which walks every process's
// descriptors (a third of a second on a busy machine): at the open, or at the link's claim, so
// that a search opening port after port leaves the walks to each port's own worker.
enum class HolderCheck { AtOpen, AtClaim };

// What a link is opened with besides its port.
struct LinkOptions {
    std::chrono::milliseconds readTimeout = kReadTimeout;
    // Once requested, a wait of the link under way ends (on Windows within kReadTimeout) and
    // its transfers fail as cancelled: a long read time-out does not hold up a cancel.
    std::stop_token stop{};
    HolderCheck holderCheck = HolderCheck::AtOpen;
};

// Opens a port by name: a device path, or a bare name meaning the same name under /dev.
// A port an open refused, and the error it returned (which NameBusyPortHolders may refine).
struct FailedOpen {
    std::string_view port;
    Error* error;
};

class PortOpener {
public:
    virtual ~PortOpener() = default;
    // An open refused because another program holds the port fails at once with a plain
    // "busy": naming that program takes a walk over every process's descriptors, too slow for
    // a search that opens port after port. Whoever reports such failures has them named here,
    // all in one walk; errors of any other cause stay as they are.
    virtual void nameHolders(std::span<const FailedOpen> failures) { static_cast<void>(failures); }
    // An opener may hand out a longer read time-out than asked: a machine too busy to keep
    // the program's timing can still be given links that pass.
    virtual Result<std::unique_ptr<Link>> openLink(const std::string& portName,
                                                   const LinkOptions& options) = 0;
    // A port opened on its own, whose failure is reported at once: a busy one names its holder.
    Result<std::unique_ptr<Link>> openAlone(const std::string& portName, const LinkOptions& options = {}) {
        auto link = openLink(portName, options);
        if (link.ok()) return link;
        Error error = link.error();
        const FailedOpen failure{portName, &error};
        nameHolders({&failure, 1});
        return error;
    }
    Result<std::unique_ptr<Link>> open(const std::string& portName) { return openAlone(portName); }
};

}  // namespace lomvara
