/*
 * Lists the serial ports Qt reports, each as a device path with a one-line description, in natural
 * order. It first checks that the system's tty directory exists, so that a failed lookup is an
 * error and not an empty list.
 */
#include "system_ports/system_ports.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStringList>

namespace lomvara {

namespace {

// Qt finds serial devices through sysfs; without it an empty list would wrongly mean
// "no adapter plugged in".
constexpr const char* kTtyClassDir = "/sys/class/tty";

std::string describe(const QSerialPortInfo& info) {
    QStringList parts;
    if (!info.description().isEmpty()) parts << info.description();
    // Some devices give the same text for both; it is then shown once.
    if (!info.manufacturer().isEmpty() && info.manufacturer() != info.description())
        parts << info.manufacturer();
    // Both numbers are padded to four hex digits: 0x403 and 0x6001 give "USB 0403:6001".
    if (info.hasVendorIdentifier() && info.hasProductIdentifier())
        parts << QStringLiteral("USB %1:%2")
                     .arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0'))
                     .arg(info.productIdentifier(), 4, 16, QLatin1Char('0'));
    if (!info.serialNumber().isEmpty()) parts << QStringLiteral("s/n ") + info.serialNumber();
    return parts.join(QStringLiteral(", ")).toStdString();
}

}  // namespace

Result<std::vector<PortInfo>> ListSystemPorts() {
    if (!QFileInfo(QString::fromLatin1(kTtyClassDir)).isDir())
        return Error{ErrorKind::Io, {MessageId::PortListError}};
    std::vector<PortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back({info.systemLocation().toStdString(), describe(info)});
    SortPortsNaturally(ports);
    return ports;
}

}  // namespace lomvara
