/*
 * Formats the local time with its UTC offset, and puts that stamp into the header of an exchange
 * log.
 */
#include "log_stamps.h"

#include <QDateTime>
#include <QSysInfo>

#include <cstdlib>

#include "base/version.h"
#include "i18n/language.h"

std::string LocalDateTime() {
    const QDateTime now = QDateTime::currentDateTime();
    // In minutes. The sign is written apart and the digits come from the absolute value: -210
    // gives "-", 210 / 60 = 3 and 210 % 60 = 30, so "-03:30".
    const int offset = now.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2:%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + zone).toStdString();
}

QString ExchangeLogHeader() {
    // One arg() call fills all seven places, so a "%1" within a system's name is not filled in
    // turn.
    return QStringLiteral("Lomvara %1 exchange log\nDate: %2\nSystem: %3 (%4 %5, %6)\nLanguage: %7\n\n")
        .arg(QString::fromUtf8(lomvara::kVersion.data(), static_cast<qsizetype>(lomvara::kVersion.size())),
             QString::fromStdString(LocalDateTime()), QSysInfo::prettyProductName(), QSysInfo::kernelType(),
             QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture(),
             QString::fromLatin1(lomvara::LanguageName(lomvara::CurrentLanguage())));
}
