#include "help.h"

#include <string>

namespace lomvara::cli {

namespace {

constexpr std::string_view kConnection =
    "Подключение (как кнопка «Подключить принтер»: порт открывается, принтеру отправляется\n"
    "запрос состояния, и работа идёт дальше, только если он ответил):\n"
    "  --port П                порт, например /dev/ttyUSB0\n"
    "  --speed С               скорость: 2400, 4800, 9600, 19200, 38400, 57600, 115200\n"
    "  --parity No|Odd|Even    чётность, с учётом регистра\n"
    "  --bits 7|8              биты данных\n";

constexpr std::string_view kTrace =
    "Журнал обмена (как окно «Вид → Журнал обмена»), чтобы приложить к обращению в поддержку:\n"
    "  --trace                 каждое открытие и закрытие порта, настройки линии, отправленные и\n"
    "                          полученные байты, паузы, тайм-ауты и ошибки — в стандартный\n"
    "                          поток ошибок, по строке на событие:\n"
    "                              0.082 ms  /dev/ttyUSB0  write    1B 76 ...  |.v|\n"
    "  --trace=Ф               то же в файл Ф\n";

constexpr std::string_view kExitStatuses =
    "Код возврата: 0 — успех, 1 — принтер не ответил или сбой устройства,\n"
    "2 — неверный вызов или неверные данные, 130 — прервано (Ctrl+C; сигнал TERM — 143,\n"
    "HUP — 129): обмен остановлен, порт закрыт; write выводит, что принтер получил.\n";

constexpr std::string_view kProgram =
    "lomvara-cli — настройка термопринтера чеков на последовательном порту из терминала.\n"
    "Те же проверки, байты и паузы, что у окна lomvara.\n"
    "\n"
    "Команды:\n"
    "  ports [--json]                       последовательные порты системы\n"
    "  detect [--json] [ПОРТ...]            найти принтер: порт, скорость, чётность, биты\n"
    "  probe ПОДКЛЮЧЕНИЕ                    проверить, что принтер отвечает\n"
    "  write [ПОДКЛЮЧЕНИЕ] [--file Ф.ini] [--dry-run] [Ключ=Значение...]\n"
    "                                       записать настройки в принтер\n"
    "  cut ПОДКЛЮЧЕНИЕ                      полная обрезка чека\n"
    "  send [ПОДКЛЮЧЕНИЕ] [--dry-run] HEX   отправить команду в шестнадцатеричном виде\n"
    "  ini show [--json] Ф.ini              значения файла настроек, как их загрузит окно\n"
    "  ini save Ф.ini [Ключ=Значение...]    сохранить файл настроек, как окно\n"
    "\n"
    "ПОДКЛЮЧЕНИЕ: --port П --speed С --parity No|Odd|Even --bits 7|8\n"
    "detect, probe, write, cut и send принимают --trace[=Ф]: журнал обмена с портом.\n"
    "Справка по команде: lomvara-cli КОМАНДА --help\n"
    "\n"
    "Код возврата: 0 — успех, 1 — принтер не ответил или сбой устройства,\n"
    "2 — неверный вызов или неверные данные, 130 — прервано по Ctrl+C (143 — сигналом TERM,\n"
    "129 — HUP): обмен с принтером остановлен, порт закрыт.\n";

constexpr std::string_view kPorts =
    "lomvara-cli ports [--json]\n"
    "\n"
    "Выводит последовательные порты системы, по одному в строке: путь устройства,\n"
    "табуляция, описание.\n"
    "  --json    один документ JSON: {\"ports\":[{\"path\":…,\"description\":…}]}\n"
    "\n"
    "Код возврата: 0 — успех, 1 — список портов получить не удалось.\n";

constexpr std::string_view kDetect =
    "lomvara-cli detect [--json] [ПОРТ...]\n"
    "\n"
    "Ищет принтер, как кнопка «Автоопределить настройки порта»: на каждом порту скорости\n"
    "от 115200 до 2400, чётность No, Odd, Even, биты данных 7 и 8, пока принтер не\n"
    "ответит. Порты проверяются одновременно; из ответивших берётся первый по списку.\n"
    "Без ПОРТОВ проверяются все порты системы (см. lomvara-cli ports).\n"
    "\n"
    "Найдя принтер, выводит строку «ПОРТ СКОРОСТЬ ЧЁТНОСТЬ БИТЫ», например\n"
    "  /dev/ttyUSB0 9600 No 8\n"
    "Ход поиска выводится в стандартный поток ошибок, если это терминал.\n"
    "Ctrl+C прерывает поиск: порты закрываются, код возврата 130 (сигнал TERM — 143, HUP — 129).\n"
    "  --json    один документ JSON: {\"result\":\"found\",\"port\":…,\"speed\":…,\n"
    "            \"parity\":…,\"bits\":…,\"attempt\":…}, либо \"not_found\" со списками\n"
    "            \"triedPorts\", \"failedPorts\" и \"untriedPorts\" (сверх 254 портов),\n"
    "            либо \"cancelled\"\n"
    "\n"
    "Код возврата: 0 — найден, 1 — не найден, 2 — неверный вызов, 130 — прерван.\n";

constexpr std::string_view kProbe =
    "lomvara-cli probe --port П --speed С --parity No|Odd|Even --bits 7|8\n"
    "\n"
    "Подключается к принтеру и завершается с кодом 0, если он ответил.\n";

constexpr std::string_view kWrite =
    "lomvara-cli write [ПОДКЛЮЧЕНИЕ] [--file Ф.ini] [--dry-run] [Ключ=Значение...]\n"
    "\n"
    "Записывает настройки в принтер, как кнопка «Прошить настройки принтера».\n"
    "Значения берутся из файлов настроек (--file: только ключи, которые в файле есть;\n"
    "файл без единого ключа отклоняется) и из аргументов Ключ=Значение; при повторе\n"
    "побеждает то, что стоит правее. Ключ=  (пустое значение) настройку не записывает.\n"
    "Ключи: BaudRate BitData Parity ControlFlow WidthPaper TypePaper\n"
    "LengthPaperBeforeCut Retraction TimePresenting HeightPrintedLine\n"
    "LengthPaperBeforeStop IDPrinter.\n"
    "\n"
    "Если хотя бы одно значение неверно, выводятся все неверные и ничего не отправляется.\n"
    "Настройки порта принтера (BaudRate, BitData, Parity, ControlFlow) уходят по одной, и\n"
    "после каждой порт компьютера переходит на новые настройки; остальные — одним пакетом.\n"
    "После записи настроек порта программа один раз проверяет принтер на новых настройках\n"
    "и пишет, отвечает ли он там; подключайтесь к нему уже на них.\n"
    "  --dry-run   не подключаться, а вывести кадры, которые были бы отправлены, по одному\n"
    "              в строке: «1B 26 50 01 0B  BaudRate». ПОДКЛЮЧЕНИЕ можно не задавать;\n"
    "              заданное проверяется.\n";

constexpr std::string_view kCut =
    "lomvara-cli cut --port П --speed С --parity No|Odd|Even --bits 7|8\n"
    "\n"
    "Подключается к принтеру и отправляет полную обрезку чека (1B 69).\n";

constexpr std::string_view kSend =
    "lomvara-cli send [ПОДКЛЮЧЕНИЕ] [--dry-run] HEX...\n"
    "\n"
    "Подключается к принтеру и отправляет байты, записанные в шестнадцатеричном виде:\n"
    "«1B 69», «1b69», «0x1B,0x69». Несколько аргументов соединяются через пробел.\n"
    "  --dry-run   не подключаться, а вывести разобранные байты или ошибку разбора\n";

constexpr std::string_view kIniShow =
    "lomvara-cli ini show [--json] Ф.ini\n"
    "\n"
    "Выводит двенадцать ключей файла настроек со значениями, как их загрузит окно,\n"
    "в виде Ключ=Значение; значение по умолчанию (ключа в файле нет) помечено.\n"
    "  --json    один документ JSON: {\"file\":…,\"settings\":[{\"key\":…,\"label\":…,\n"
    "            \"value\":…,\"default\":true|false}]}\n"
    "\n"
    "Код возврата: 0 — успех, 2 — файл не прочитан.\n";

constexpr std::string_view kIniSave =
    "lomvara-cli ini save Ф.ini [Ключ=Значение...]\n"
    "\n"
    "Сохраняет файл настроек байт в байт так же, как команда окна «Сохранить настройки\n"
    "в файл...»: значения по умолчанию, заменённые заданными ключами. Существующий файл\n"
    "заменяется целиком или остаётся нетронутым.\n"
    "\n"
    "Код возврата: 0 — сохранён, 1 — файл записать не удалось, 2 — неверный ключ\n"
    "или значение.\n";

constexpr std::string_view kIni =
    "lomvara-cli ini show [--json] Ф.ini\n"
    "lomvara-cli ini save Ф.ini [Ключ=Значение...]\n"
    "\n"
    "Читают и сохраняют файлы настроек окна. Справка: lomvara-cli ini show --help,\n"
    "lomvara-cli ini save --help.\n";

// The commands that connect share the paragraphs on the connection, the trace and the exit
// statuses.
std::string WithConnection(std::string_view command) {
    return std::string(command) + "\n" + std::string(kConnection) + "\n" + std::string(kTrace) + "\n" +
           std::string(kExitStatuses);
}

}  // namespace

std::string_view HelpText(Command command) {
    static const std::string detect = std::string(kDetect) + "\n" + std::string(kTrace);
    static const std::string probe = WithConnection(kProbe);
    static const std::string write = WithConnection(kWrite);
    static const std::string cut = WithConnection(kCut);
    static const std::string send = WithConnection(kSend);
    switch (command) {
    case Command::None: return kProgram;
    case Command::Ports: return kPorts;
    case Command::Detect: return detect;
    case Command::Probe: return probe;
    case Command::Write: return write;
    case Command::Cut: return cut;
    case Command::Send: return send;
    case Command::IniShow: return kIniShow;
    case Command::IniSave: return kIniSave;
    case Command::Ini: return kIni;
    }
    return kProgram;
}

}  // namespace lomvara::cli
