#include "session/messages.h"

#include <vector>

#include "protocol/command_set.h"

namespace lomvara {

namespace {

bool includesPortSetting(const std::vector<PrinterSetting>& settings) {
    for (PrinterSetting setting : settings)
        if (SettingInfo(setting).group == SettingGroup::Port) return true;
    return false;
}

std::string JoinedNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

}  // namespace

std::string SearchNotFoundMessage(const SearchNotFound& notFound) {
    std::string message = kPrinterNotConnected;
    if (notFound.triedPorts.empty()) {
        message += "\n\nПоследовательных портов не найдено. Проверьте, что кабель или адаптер "
                   "подключён к компьютеру.";
    } else {
        message += "\n\nПоиск шёл на портах (" + std::to_string(notFound.triedPorts.size()) +
                   "): " + JoinedNames(notFound.triedPorts) + "; на каждом — " +
                   std::to_string(kAttemptsPerPort) +
                   " сочетания скорости, чётности и битов данных.\n"
                   "Проверьте, что принтер включён, кабель подключён к принтеру и к компьютеру, а "
                   "принтер подключён к одному из этих портов.";
    }
    if (!notFound.failedPorts.empty()) {
        // Each error names its port and what to do (the group to join, the program to close).
        message += "\n\nНе удалось проверить порты:";
        for (const PortFailure& failure : notFound.failedPorts) message += "\n" + failure.error.message;
    }
    if (!notFound.untriedPorts.empty()) {
        message += "\n\nПоиск идёт не более чем на " + std::to_string(kMaxSearchPorts) +
                   " портах; не проверены (" + std::to_string(notFound.untriedPorts.size()) +
                   "): " + JoinedNames(notFound.untriedPorts) + ".";
    }
    return message;
}

std::string CommandRefusedMessage(std::string_view text, const Error& error) {
    return "Команда «" + std::string(text) + "» не отправлена.\n" + error.message + ".";
}

std::string CommandNotSentMessage(std::string_view name, const Error& error) {
    return std::string(name) + " не отправлена: " + error.message + ".";
}

std::string InterruptedWriteReport(const SettingsWriteOutcome& outcome) {
    const auto labels = [](const std::vector<PrinterSetting>& settings) {
        return JoinSettingNames(settings, &PrinterSettingInfo::label);
    };
    std::string message = "Запись настроек прервана: " + outcome.error->message + ".\n";
    message += outcome.sent.empty() ? "Принтер не получил ни одной настройки.\n"
                                    : "Принтер получил: " + labels(outcome.sent) + ".\n";
    message += "Не отправлены: " + labels(outcome.notSent) + ".\n";
    // A port setting the printer took means the old connection settings no longer reach it.
    if (includesPortSetting(outcome.sent))
        message += "Порт принтера уже работает с новыми настройками: подключайтесь с ними.\n";
    return message;
}

}  // namespace lomvara
