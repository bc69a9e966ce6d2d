// lomvara-cli as a script runs it: a separate process, its output and exit status, and the
// bytes a printer on a pseudo-terminal received.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "base/version.h"
#include "cli_process.h"
#include "protocol/command_set.h"
#include "protocol/hex_command.h"
#include "serial/serial_port.h"
#include "settings_file/settings_file.h"
#include "sim/pty_printer.h"
#include "support/temp_folder.h"

namespace lomvara::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;
using sim::PtyPrinter;

// Each byte the printer received, with the line speed it came at.
std::vector<std::pair<int, std::string>> FramesBySpeed(const PtyPrinter& printer) {
    std::vector<std::pair<int, std::string>> frames;
    for (const sim::ReceivedChunk& chunk : printer.received()) {
        if (!frames.empty() && frames.back().first == chunk.baudRate)
            frames.back().second += " " + FormatHex(chunk.bytes);
        else
            frames.emplace_back(chunk.baudRate, FormatHex(chunk.bytes));
    }
    return frames;
}

// ---- Calls that never reach a printer: the checks come first, and the status tells why. ----

struct OfflineCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;  // exact
    std::string errHas;
};

void PrintTo(const OfflineCase& c, std::ostream* os) { *os << c.name; }

class OfflineTest : public ::testing::TestWithParam<OfflineCase> {};

TEST_P(OfflineTest, ExitStatusAndOutput) {
    const OfflineCase& c = GetParam();
    const Finished run = RunCli(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_THAT(run.err, HasSubstr(c.errHas));
}

const std::string kDryRunFrames =
    "1B 26 50 01 0B  BaudRate\n"
    "1B 26 50 03 02  Parity\n"
    "1B 26 50 35 50  WidthPaper\n"
    "1B 26 50 34 03  TimePresenting\n";

INSTANTIATE_TEST_SUITE_P(
    Cli, OfflineTest,
    ::testing::Values(
        OfflineCase{"NoCommand", {}, 2, "", "Не задана команда."},
        OfflineCase{"UnknownCommand", {"flash"}, 2, "", "Неизвестная команда «flash»."},
        OfflineCase{"OptionOfAnotherCommand", {"probe", "--read"}, 2, "",
                    "Команда «probe» не принимает параметр «--read»."},
        OfflineCase{"OptionWithoutValue", {"cut", "--port"}, 2, "", "После «--port» нужно значение."},
        OfflineCase{"IniShowWithoutFile", {"ini", "show"}, 2, "", "Не хватает аргументов"},
        OfflineCase{"MissingConnectionOptions", {"probe", "--port", "/dev/ttyUSB0", "--bits", "8"}, 2,
                    "", "Установите настройки порта!\nНе задано: --speed, --parity."},
        // Connection options are exact, and say what they accept; each is given once.
        OfflineCase{"UnsupportedSpeed",
                    {"cut", "--port", "/dev/ttyUSB0", "--speed", "9601", "--parity", "No", "--bits", "8"},
                    2, "",
                    "Параметр --speed: значение «9601» не поддерживается (допустимо: 2400, 4800, 9600, "
                    "19200, 38400, 57600, 115200)"},
        OfflineCase{"SpeedWithTrailingText",
                    {"cut", "--port", "/dev/ttyUSB0", "--speed", "9600abc", "--parity", "No", "--bits", "8"},
                    2, "", "Параметр --speed: значение «9600abc» не поддерживается"},
        OfflineCase{"FractionalBits",
                    {"probe", "--port", "/dev/ttyUSB0", "--speed", "9600", "--parity", "No", "--bits", "7.5"},
                    2, "", "Параметр --bits: значение «7.5» не поддерживается (допустимо: 7, 8)"},
        OfflineCase{"BitsTheHelpDoesNotName",
                    {"probe", "--port", "/dev/ttyUSB0", "--speed", "9600", "--parity", "No", "--bits", "5"},
                    2, "", "Параметр --bits: значение «5» не поддерживается (допустимо: 7, 8)"},
        // The parity is a word scripts write in any case; only the words themselves are checked.
        OfflineCase{"ParityInAnyCase",
                    {"write", "--dry-run", "--port", "/dev/ttyUSB0", "--speed", "9600", "--parity", "eVEN",
                     "--bits", "8", "WidthPaper=80"},
                    0, "1B 26 50 35 50  WidthPaper\n", ""},
        OfflineCase{"ParityThatIsNoWord",
                    {"probe", "--port", "/dev/ttyUSB0", "--speed", "9600", "--parity", "none", "--bits", "8"},
                    2, "", "Параметр --parity: значение «none» не поддерживается (допустимо: No, Odd, Even)"},
        OfflineCase{"OptionGivenTwice",
                    {"probe", "--port", "/dev/ttyUSB0", "--speed=9600", "--speed", "4800", "--parity", "No",
                     "--bits", "8"},
                    2, "", "Параметр «--speed» задан дважды."},
        OfflineCase{"FlagGivenTwice", {"ports", "--json", "--json"}, 2, "", "Параметр «--json» задан дважды."},
        OfflineCase{"FlagWithValue", {"ports", "--json=1"}, 2, "", "Параметр «--json» пишется без значения."},
        OfflineCase{"DetectEmptyPort", {"detect", "/dev/ttyUSB0", ""}, 2, "", "Пустое имя порта."},
        // Settings values keep the window's reading: a leading number.
        OfflineCase{"SettingValueWithUnit", {"write", "--dry-run", "WidthPaper=80 мм"}, 0,
                    "1B 26 50 35 50  WidthPaper\n", ""},
        OfflineCase{"PortThatDoesNotExist",
                    {"probe", "--port", "/dev/lomvara-none", "--speed", "9600", "--parity", "No", "--bits",
                     "8"},
                    1, "", "/dev/lomvara-none"},
        OfflineCase{"WriteWithoutPortNeedsDryRun", {"write", "WidthPaper=80"}, 2, "",
                    "Установите настройки порта!"},
        OfflineCase{"WriteNothingChosen", {"write", "--dry-run", "Retraction="}, 2, "",
                    "Измените хотя бы одну настройку!"},
        OfflineCase{"WriteListsEveryBadValue", {"write", "--dry-run", "BaudRate=1200", "WidthPaper=58"}, 2,
                    "",
                    "Настройки не записаны, ничего не отправлено:\n"
                    "Скорость порта: значение «1200» не поддерживается (допустимо: 2400, 4800, 9600, "
                    "19200, 38400, 57600, 115200)\n"
                    "Ширина рулона бумаги: значение «58» не поддерживается (допустимо: 60, 80)"},
        OfflineCase{"WriteListsEveryBadWord", {"write", "--dry-run", "Speed=9600", "80"}, 2, "",
                    "«Speed»: нет такого ключа настройки\n«80»: нужно Ключ=Значение\nКлючи: BaudRate,"},
        // Port settings first, in the order they go out, then the batch; a later value wins.
        OfflineCase{"WriteDryRunFrames",
                    {"write", "--dry-run", "WidthPaper=60", "TimePresenting=3", "Parity=Even",
                     "BaudRate=115200", "WidthPaper=80"},
                    0, kDryRunFrames, ""},
        // A dry run with part of the connection checks the part given.
        OfflineCase{"WriteDryRunTakesPartOfTheConnection",
                    {"write", "--dry-run", "--port", "/dev/ttyUSB0", "WidthPaper=80"}, 0,
                    "1B 26 50 35 50  WidthPaper\n", ""},
        OfflineCase{"WriteDryRunChecksTheGivenPart",
                    {"write", "--dry-run", "--bits", "9", "WidthPaper=80"}, 2, "",
                    "Параметр --bits: значение «9» не поддерживается (допустимо: 7, 8)"},
        OfflineCase{"SendDryRun", {"send", "--dry-run", "1b69", "0x0A"}, 0, "1B 69 0A\n", ""},
        OfflineCase{"SendDryRunParseError", {"send", "--dry-run", "1G 00"}, 2, "",
                    "Команда «1G 00» не отправлена.\nСимвол «G» в позиции 2"},
        OfflineCase{"SendNothing", {"send", "--dry-run"}, 2, "",
                    "Введите команду в формате hex, например: 1B 69"},
        OfflineCase{"IniShowMissingFile", {"ini", "show", "/nonexistent/lomvara.ini"}, 2, "",
                    "Не удалось открыть файл настроек «/nonexistent/lomvara.ini»"},
        OfflineCase{"IniSaveIntoMissingFolder", {"ini", "save", "/nonexistent/lomvara.ini"}, 1, "",
                    "Не удалось сохранить файл «/nonexistent/lomvara.ini»"},
        OfflineCase{"IniSaveRefusesLineBreak", {"ini", "save", "/nonexistent/x.ini", "IDPrinter=1\n2"}, 2,
                    "", "перевод строки нельзя сохранить"},
        // Nothing was searched: the port says why it did not open, and no combination is counted.
        OfflineCase{"DetectOnlyPortsThatCannotOpen", {"detect", "/dev/lomvara-none"}, 1, "",
                    "Принтер не подключен\n\nНе удалось проверить порты:\nПорт /dev/lomvara-none не найден\n"},
        OfflineCase{"ProvisionNeedsAFile", {"provision", "/dev/ttyUSB0"}, 2, "",
                    "Команде «provision» нужен файл настроек: --file Ф.ini."},
        OfflineCase{"ProvisionChecksTheFileBeforeAnyPort",
                    {"provision", "--file", "/nonexistent/kassa.ini", "/dev/lomvara-none"}, 2, "",
                    "/nonexistent/kassa.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliHelp, ProgramAndEveryCommandHaveHelp) {
    const std::vector<std::vector<std::string>> calls = {
        {"--help"},        {"ports", "--help"}, {"detect", "-h"},          {"probe", "--help"},
        {"write", "--help"}, {"cut", "--help"}, {"send", "--help"},        {"ini", "--help"},
        {"ini", "show", "--help"}, {"ini", "save", "--help"}, {"provision", "--help"}};
    for (const auto& call : calls) {
        SCOPED_TRACE(call.front());
        const Finished run = RunCli(call);
        EXPECT_EQ(run.status, 0);
        EXPECT_THAT(run.out, HasSubstr("lomvara-cli"));
        EXPECT_THAT(run.err, IsEmpty());
    }
    // Every option the program takes is in its help.
    const std::string program = RunCli({"--help"}).out;
    for (const char* option : {"--version", "provision", "--defaults"}) EXPECT_THAT(program, HasSubstr(option));
}

// A result that never reached its reader is no success: a full disk, or no output at all.
TEST(CliOutput, OutputThatCannotBeWrittenIsAFailure) {
    TempFolder folder;
    const std::string file = folder.file("kassa.ini");
    WriteWholeFile(file, "[Lomvara]\r\nWidthPaper=80");
    const std::vector<std::vector<std::string>> calls = {
        {"send", "--dry-run", "1B", "69"}, {"ini", "show", file},  {"write", "--dry-run", "WidthPaper=80"},
        {"ports", "--json"},               {"--help"},             {"ini", "show", "--json", file}};
    for (const auto& call : calls) {
        for (const auto& [output, reason] : {std::pair{StandardOutput::Full, "на диске нет свободного места"},
                                             std::pair{StandardOutput::Closed, "стандартный вывод закрыт"}}) {
            SCOPED_TRACE(call.front() + (output == StandardOutput::Full ? " >/dev/full" : " >&-"));
            const Finished run = CliProcess(call, output).wait();
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "Не удалось вывести результат: " + std::string(reason) + ".\n");
        }
    }
    // A wrong call keeps its own status.
    EXPECT_EQ(CliProcess({"send", "--dry-run", "XY"}, StandardOutput::Full).wait().status, 2);
}

// ---- Against printers on pseudo-terminals. ----

struct PrinterCase {
    const char* name;
    std::vector<std::string> command;  // the connection options follow
    std::vector<int> answerSpeeds;     // empty: the printer never answers
    std::string connectSpeed;
    int status;
    std::string out;
    std::string errHas;
    std::vector<std::pair<int, std::string>> received;  // line speed, bytes
};

void PrintTo(const PrinterCase& c, std::ostream* os) { *os << c.name; }

class PrinterTest : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(PrinterTest, BytesOnTheLineAndExitStatus) {
    const PrinterCase& c = GetParam();
    auto printer = MakePrinter();
    if (c.answerSpeeds.empty())
        printer->answerNever();
    else
        printer->answerAtSpeeds(c.answerSpeeds);

    const Finished run = RunCli(Joined(c.command, Connection(*printer, c.connectSpeed)));

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_THAT(run.err, HasSubstr(c.errHas));
    // The program may end before the printer has read all it wrote.
    std::size_t expectedBytes = 0;
    for (const auto& frame : c.received) expectedBytes += (frame.second.size() + 1) / 3;
    printer->waitForBytes(expectedBytes, 5s);
    EXPECT_EQ(FramesBySpeed(*printer), c.received);
}

const std::string kNoAnswer = "Неправильные настройки порта или принтер не подключен!";

INSTANTIATE_TEST_SUITE_P(
    Cli, PrinterTest,
    ::testing::Values(
        PrinterCase{"ProbeAnswered", {"probe"}, {9600}, "9600", 0, "Принтер ответил.\nОтвет принтера: 12\n", "",
                    {{9600, "1B 76"}}},
        PrinterCase{"ProbeAtWrongSpeed", {"probe"}, {9600}, "19200", 1, "", kNoAnswer, {{19200, "1B 76"}}},
        PrinterCase{"CutAfterProbe", {"cut"}, {9600}, "9600", 0,
                    "Ответ принтера: 12\nКоманда обрезки отправлена: 1B 69\n", "",
                    {{9600, "1B 76 1B 69"}}},
        PrinterCase{"CutToSilentPrinterSendsOnlyProbe", {"cut"}, {}, "9600", 1, "", kNoAnswer,
                    {{9600, "1B 76"}}},
        PrinterCase{"SendHex", {"send", "1B 40"}, {9600}, "9600", 0,
                    "Ответ принтера: 12\nКоманда отправлена: 1B 40\n", "",
                    {{9600, "1B 76 1B 40"}}},
        // The status request's answer is read and shown; a command the printer keeps quiet
        // about says so.
        PrinterCase{"SendReadsTheAnswer", {"send", "--read", "1B 76"}, {9600}, "9600", 0,
                    "Ответ принтера: 12\nКоманда отправлена: 1B 76\nОтвет: 12\n", "", {{9600, "1B 76 1B 76"}}},
        PrinterCase{"SendReadHearsNoAnswer", {"send", "--read", "1B 40"}, {9600}, "9600", 0,
                    "Ответ принтера: 12\nКоманда отправлена: 1B 40\nОтвета нет\n", "", {{9600, "1B 76 1B 40"}}},
        PrinterCase{"SendBadHexTouchesNoPort", {"send", "1B 4"}, {9600}, "9600", 2, "",
                    "не отправлена", {}},
        // The speed frame goes at the old speed; the batch follows at the new one, and then
        // one probe there says whether the printer answers at the new settings.
        PrinterCase{"WriteFollowsNewSpeed", {"write", "WidthPaper=80", "BaudRate=115200"}, {9600, 115200},
                    "9600", 0,
                    "Ответ принтера: 12\n"
                    "Записано: BaudRate, WidthPaper.\n"
                    "Принтер отвечает на 115200 8-N-1 — подключитесь заново\n"
                    "Ответ принтера: 12\n",
                    "", {{9600, "1B 76 1B 26 50 01 0B"}, {115200, "1B 26 50 35 50 1B 76"}}},
        PrinterCase{"WriteToPrinterSilentAtNewSpeed", {"write", "BaudRate=19200"}, {9600}, "9600", 0,
                    "Ответ принтера: 12\n"
                    "Записано: BaudRate.\n"
                    "Принтер не ответил на 19200 8-N-1: проверьте кабель (управление потоком?)\n",
                    "", {{9600, "1B 76 1B 26 50 01 13"}, {19200, "1B 76"}}},
        PrinterCase{"WriteBatchOnly", {"write", "IDPrinter=44", "TypePaper=5"}, {9600}, "9600", 0,
                    "Ответ принтера: 12\nЗаписано: TypePaper, IDPrinter.\n", "",
                    {{9600, "1B 76 1B 26 50 05 05 1B 26 50 98 2C"}}},
        PrinterCase{"WriteToSilentPrinterSendsNoSetting", {"write", "WidthPaper=80"}, {}, "9600", 1, "",
                    kNoAnswer, {{9600, "1B 76"}}},
        PrinterCase{"WriteBadValueTouchesNoPort", {"write", "WidthPaper=80", "TypePaper=9"}, {9600}, "9600",
                    2, "", "Контрастность печати: значение «9»", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliPrinter, VanishedDeviceIsADeviceFailure) {
    auto printer = MakePrinter();
    printer->vanish();
    const Finished run = RunCli(Joined({"probe"}, Connection(*printer, "9600")));
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr(printer->path()));
}

// The lines come before the probe, so they are there when the printer is silent; a pty has none.
TEST(CliPrinter, ProbeLinesTellsThePortsHandshakeLinesBeforeTheProbe) {
    auto printer = MakePrinter();
    printer->answerAtSpeeds({9600});
    const std::string notReported = "Порт " + printer->path() +
                                    " не сообщает состояние линий CTS, DSR, DCD и RI (так у псевдотерминалов и "
                                    "некоторых адаптеров).\n";

    const Finished answered = RunCli(Joined({"probe", "--lines"}, Connection(*printer, "9600")));
    EXPECT_EQ(answered.status, 0) << answered.err;
    EXPECT_EQ(answered.out, notReported + "Принтер ответил.\nОтвет принтера: 12\n");

    const Finished silent = RunCli(Joined({"probe", "--lines"}, Connection(*printer, "19200")));
    EXPECT_EQ(silent.status, 1);
    EXPECT_EQ(silent.out, notReported);
    EXPECT_EQ(silent.err, kNoAnswer + "\n");  // lines it cannot see add nothing

    EXPECT_EQ(RunCli(Joined({"cut", "--lines"}, Connection(*printer, "9600"))).status, 2);
}

TEST(CliDetect, PrintsTheFirstAnsweringPortOfTheList) {
    auto answering = MakePrinter();
    answering->answerAtSpeeds({57600});
    auto silent = MakePrinter();
    silent->answerNever();

    const Finished text = RunCli({"detect", answering->path(), silent->path()});
    EXPECT_EQ(text.status, 0) << text.err;
    // A pty keeps 8 data bits whatever is asked, so the first attempt at the speed answers.
    EXPECT_EQ(text.out, answering->path() + " 57600 No 7\n");
    EXPECT_THAT(text.err, IsEmpty());  // no terminal, no progress

    const Finished json = RunCli({"detect", "--json", answering->path(), silent->path()});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "{\"result\":\"found\",\"port\":\"" + answering->path() +
                            "\",\"speed\":57600,\"parity\":\"No\",\"bits\":7,\"attempt\":7}\n");
}

// The port held here is held by this test's process, which /proc shows to every user.
TEST(CliPorts, CheckSaysOfEachPortWhetherItIsFreeTakenOrMissingInTextAndJson) {
    auto free = MakePrinter();
    auto held = MakePrinter();
    auto holding = SerialPort::open(held->path());
    ASSERT_TRUE(holding.ok());
    const std::vector<std::string> ports = {free->path(), held->path(), "/dev/lomvara-none"};

    const Finished text = RunCli(Joined({"ports", "--check"}, ports));
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_THAT(text.out, StartsWith(free->path() + "\tсвободен\n" + held->path() + "\tзанят\tПорт " +
                                     held->path() + " занят программой "));
    EXPECT_THAT(text.out, HasSubstr("\n/dev/lomvara-none\tне найден\tПорт /dev/lomvara-none не найден\n"));
    EXPECT_TRUE(free->receivedBytes().empty()) << "no probe";

    const Finished json = RunCli(Joined({"ports", "--check", "--json"}, ports));
    EXPECT_EQ(json.status, 0) << json.err;
    const auto document = nlohmann::json::parse(json.out);
    ASSERT_EQ(document["ports"].size(), 3u);
    EXPECT_EQ(document["ports"][0]["state"], "free");
    EXPECT_FALSE(document["ports"][0].contains("message"));
    EXPECT_EQ(document["ports"][1]["state"], "busy");
    EXPECT_EQ(document["ports"][2]["state"], "missing");

    // Whatever this machine lists, even nothing: valid JSON.
    const Finished system = RunCli({"ports", "--check", "--json"});
    EXPECT_EQ(system.status, 0) << system.err;
    EXPECT_TRUE(nlohmann::json::parse(system.out)["ports"].is_array()) << system.out;

    EXPECT_EQ(RunCli({"ports", "/dev/ttyS0"}).status, 2) << "ports to look at only with --check";
}

// Split from the right: a port's name may hold colons of its own.
TEST(CliDetect, SettingsGivenFirstAreTriedFirstAndCheckedLikeTheConnectionOptions) {
    auto printer = MakePrinter();
    printer->answerAtSpeeds({57600});
    const Finished found = RunCli({"detect", "--json", "--first", printer->path() + ":57600:No:8", printer->path()});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, "{\"result\":\"found\",\"port\":\"" + printer->path() +
                             "\",\"speed\":57600,\"parity\":\"No\",\"bits\":8,\"attempt\":0}\n");

    const struct {
        std::string first;
        const char* message;
    } refused[] = {
        {"/dev/ttyUSB0:9600:No", "--first ждёт ПОРТ:СКОРОСТЬ:ЧЁТНОСТЬ:БИТЫ"},
        {":9600:No:8", "--first ждёт ПОРТ:СКОРОСТЬ:ЧЁТНОСТЬ:БИТЫ"},
        {"/dev/serial/by-path/pci-0000:00:14.0:96O0:No:8", "Параметр --first: значение «96O0» не поддерживается"},
        {"/dev/ttyUSB0:9600:no:8", "Параметр --first: значение «no» не поддерживается"},
        {"/dev/ttyUSB0:9600:No:9", "Параметр --first: значение «9» не поддерживается"},
    };
    for (const auto& c : refused) {
        const Finished run = RunCli({"detect", "--first=" + c.first, "/dev/lomvara-none"});
        EXPECT_EQ(run.status, 2) << c.first;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.first;
        EXPECT_THAT(run.out, IsEmpty()) << c.first;
    }
}

// A printer heard in the first pass only as late bytes; the patient pass finds it.
TEST(CliDetectTimingTest, FindsAPrinterAnsweringAfter600MsAtItsSettings) {
    auto printer = MakePrinter();
    printer->answerAtSpeeds({115200});
    printer->setAnswerDelay(std::chrono::milliseconds(600));
    const Finished run = RunCli({"detect", printer->path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, printer->path() + " 115200 No 7\n");
    EXPECT_EQ(run.err, "Повторный поиск с ожиданием 1 с: порты " + printer->path() + "\n");
}

TEST(CliDetect, NotFoundSaysWhatWasTriedInTextAndJson) {
    const Finished run = RunCli({"detect", "--json", "/dev/lomvara-none"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "{\"result\":\"not_found\",\"triedPorts\":[\"/dev/lomvara-none\"],"
                       "\"attemptsPerPort\":42,\"failedPorts\":[{\"port\":\"/dev/lomvara-none\","
                       "\"kind\":\"not_found\",\"error\":\"Порт /dev/lomvara-none не найден\"}],"
                       "\"untriedPorts\":[]}\n");
    EXPECT_THAT(run.err, HasSubstr("Порт /dev/lomvara-none не найден"));
    EXPECT_THAT(run.err, Not(HasSubstr("42 сочетания")));

    std::vector<std::string> many = {"detect", "--json"};
    for (int i = 0; i < 256; ++i) many.push_back("/dev/lomvara-none" + std::to_string(i));
    const Finished tooMany = RunCli(many);
    EXPECT_THAT(tooMany.out, HasSubstr("\"untriedPorts\":[\"/dev/lomvara-none254\",\"/dev/lomvara-none255\"]}"));
    EXPECT_THAT(tooMany.err, HasSubstr("не проверены (2): /dev/lomvara-none254, /dev/lomvara-none255."));
}

// ---- The exchange log: the window's lines, on standard error or in a file. ----

// The event words of a trace, in order ("open", "set", ...), for lines about this port.
std::vector<std::string> TracedEvents(const std::string& trace, const std::string& port) {
    std::vector<std::string> events;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("  " + port + "  ");
        if (at == std::string::npos) continue;
        std::istringstream rest(line.substr(at + port.size() + 4));
        std::string word;
        rest >> word;
        events.push_back(word);
    }
    return events;
}

TEST(CliTrace, ShowsTheProbeAndTheAnswerOnStandardErrorOrInAFile) {
    auto printer = MakePrinter();
    printer->answerAtSpeeds({9600});
    const std::vector<std::string> exchange = {"open", "lines", "set", "discard", "write", "read", "write", "close"};

    const Finished traced = RunCli(Joined({"cut", "--trace"}, Connection(*printer, "9600")));
    EXPECT_EQ(traced.status, 0) << traced.err;
    EXPECT_EQ(TracedEvents(traced.err, printer->path()), exchange);
    EXPECT_THAT(traced.err, HasSubstr("  " + printer->path() + "  lines    not reported by the port\n"));
    EXPECT_THAT(traced.err, HasSubstr("  " + printer->path() + "  set      9600 8-N-1\n"));
    EXPECT_THAT(traced.err, HasSubstr("  write    1B 76 "));
    EXPECT_THAT(traced.err, HasSubstr("|.v|\n"));
    EXPECT_THAT(traced.err, HasSubstr("  write    1B 69 "));
    EXPECT_EQ(traced.out, "Ответ принтера: 12\nКоманда обрезки отправлена: 1B 69\n");

    TempFolder folder;
    const std::string file = folder.file("trace.txt");
    const Finished toFile = RunCli(Joined({"probe", "--trace=" + file}, Connection(*printer, "19200")));
    EXPECT_EQ(toFile.status, 1);
    EXPECT_THAT(toFile.err, Not(HasSubstr(" ms  ")));
    std::ifstream saved(file);
    const std::string trace((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(TracedEvents(trace, printer->path()),
              (std::vector<std::string>{"open", "lines", "set", "discard", "write", "timeout", "close"}));
    EXPECT_THAT(trace, HasSubstr("  timeout  no byte within "));
}

// A trace file starts as a log saved from the window does, so it can be matched to a day, a
// machine and a language later; the exchange follows.
TEST(CliTrace, FileStartsWithTheHeaderOfASavedLog) {
    auto printer = MakePrinter();
    printer->answerAtSpeeds({9600});
    TempFolder folder;
    const std::string file = folder.file("trace.txt");
    const Finished run = RunCli(Joined({"probe", "--trace=" + file}, Connection(*printer, "9600")), "en_US.UTF-8");
    ASSERT_EQ(run.status, 0) << run.err;

    std::istringstream trace(ReadWholeFile(file));
    std::vector<std::string> lines;
    for (std::string line; lines.size() < 6 && std::getline(trace, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 6U);
    EXPECT_EQ(lines[0], "Lomvara " + std::string(kVersion) + " exchange log");
    EXPECT_THAT(lines[1], MatchesRegex(R"(Date: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{2}:[0-9]{2})"));
    EXPECT_THAT(lines[2], MatchesRegex("System: .+ \\(.+, .+\\)"));
    EXPECT_EQ(lines[3], "Language: English");
    EXPECT_EQ(lines[4], "");
    EXPECT_THAT(lines[5], HasSubstr("  " + printer->path() + "  open "));
}

TEST(CliTrace, IsRefusedWhereNoPortIsTouchedAndNeedsAFileNameAfterTheSign) {
    for (const std::vector<std::string>& call :
         {std::vector<std::string>{"ports", "--trace"}, {"ini", "show", "--trace", "a.ini"},
          {"probe", "--trace="}}) {
        const Finished run = RunCli(call);
        EXPECT_EQ(run.status, 2) << call.front();
        EXPECT_THAT(run.err, HasSubstr("--trace"));
    }
}

// A trace may go to a new or ordinary file only: never over the command's own settings file,
// into a port (the printer would print the log or take it for commands), a device, a FIFO, a
// socket or a folder. Each is refused before anything is opened, and left as it was.
TEST(CliTrace, TargetThatIsNoOrdinaryFileIsRefusedAndLeftUntouched) {
    auto printer = MakePrinter();
    TempFolder folder;
    const std::string settings = folder.file("own.ini");
    WriteWholeFile(settings, "[Lomvara]\r\nWidthPaper=80\r\n");
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = folder.file("socket");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const std::vector<std::string> write = Joined({"write", "--file", settings}, Connection(*printer, "9600"));
    const std::pair<std::string, std::string> cases[] = {
        {settings, "это файл настроек, который читает команда"},
        {printer->path(), "это порт"},
        {"/dev/null", "это устройство, а не файл"},
        {fifo, "это именованный канал (FIFO)"},
        {socketPath, "это сокет"},
        {folder.path().string(), "это папка"},
        {folder.file("no-such-folder/trace.txt"), "нет такого файла или папки"},
    };
    for (const auto& [target, reason] : cases) {
        SCOPED_TRACE(target);
        const Finished run = RunCli(Joined(write, {"--trace=" + target}));
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "Журнал обмена нельзя записать в «" + target + "»: " + reason + ".\n");
    }
    const Finished detect = RunCli({"detect", "--trace=" + printer->path(), printer->path()});
    EXPECT_EQ(detect.status, 2);
    EXPECT_EQ(ReadWholeFile(settings), "[Lomvara]\r\nWidthPaper=80\r\n");
    EXPECT_TRUE(printer->receivedBytes().empty());
    ::close(listening);
}

// The trace file is made when the command begins to talk to the printer: a command refused
// for its arguments neither creates one nor empties one. "-" is standard error.
TEST(CliTrace, FileIsCreatedOnlyOnceThePrinterIsReachedAndDashIsStandardError) {
    auto printer = MakePrinter();
    TempFolder folder;
    const std::string earlier = folder.file("earlier.txt");
    WriteWholeFile(earlier, "a trace of yesterday");
    const std::string fresh = folder.file("fresh.txt");
    for (const std::string& target : {earlier, fresh}) {
        EXPECT_EQ(RunCli(Joined({"send", "ZZ", "--trace=" + target}, Connection(*printer, "9600"))).status, 2);
        EXPECT_EQ(RunCli(Joined({"write", "WidthPaper=99", "--trace=" + target}, Connection(*printer, "9600"))).status, 2);
    }
    EXPECT_EQ(ReadWholeFile(earlier), "a trace of yesterday");
    EXPECT_FALSE(std::filesystem::exists(fresh));

    const Finished dash = RunCli(Joined({"cut", "--trace=-"}, Connection(*printer, "9600")));
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_THAT(dash.err, HasSubstr("  " + printer->path() + "  write    1B 69 "));
}

// A trace that cannot be written (a full disk, here a file size limit) is said, and the status
// stays what the work with the printer gave.
TEST(CliTrace, TraceThatCannotBeWrittenIsSaidAndTheStatusStays) {
    auto printer = MakePrinter();
    TempFolder folder;
    const std::string trace = folder.file("trace.txt");
    // Files of 1 KiB at most (dash counts 512-byte blocks): room for the command's own output,
    // not for the trace. SIGXFSZ ignored, so the write fails with EFBIG, as it fails with
    // ENOSPC on a full disk.
    const std::vector<std::string> shell = {"-c", "ulimit -f 2 && trap '' XFSZ && exec \"$0\" \"$@\"",
                                            LOMVARA_CLI_PATH, "send", "--trace=" + trace};
    const std::vector<std::string> spaces(200, "20");  // some twenty lines of trace
    const Finished limited =
        ChildProcess("/bin/sh", Joined(Joined(shell, spaces), Connection(*printer, "9600"))).wait();
    EXPECT_EQ(limited.status, 0) << limited.err;
    EXPECT_THAT(limited.err, HasSubstr("Журнал обмена записан не полностью: "));
    EXPECT_LE(ReadWholeFile(trace).size(), 1024u);
}

// A port name with ESC, BEL or a line break reaches neither the terminal nor the trace raw: a
// line break there would forge a line of the exchange.
TEST(CliTrace, ControlCharactersOfAPortNameAreEscaped) {
    const Finished run = RunCli({"detect", "--trace", "/dev/lomvara-\x1B]0;x\x07\n     0.000 ms  /dev/ttyS0  read"});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("  /dev/lomvara-\\x1B]0;x\\x07\\x0A     0.000 ms  /dev/ttyS0  read  open     failed: "));
    EXPECT_THAT(run.err, Not(HasSubstr("\x1B")));
    EXPECT_THAT(run.err, Not(HasSubstr("\x07")));
}

// ---- Settings files: the same bytes as the window's save, read back as the window loads. ----

// The window saves an empty field as an empty key; so does ini save for every key not given,
// and --defaults starts from what the window's load fills in instead.
TEST(CliIni, SaveWritesWhatTheWindowWouldAndShowReadsItBack) {
    TempFolder folder;
    const std::vector<std::string> words = {"WidthPaper=80", "IDPrinter=Касса 5", "Retraction="};
    for (const bool defaults : {false, true}) {
        SCOPED_TRACE(defaults ? "--defaults" : "only the keys given");
        const std::string path = folder.file("kassa.ini");
        const std::vector<std::string> save = defaults ? std::vector<std::string>{"ini", "save", "--defaults", path}
                                                       : std::vector<std::string>{"ini", "save", path};
        const Finished saved = RunCli(Joined(save, words));
        ASSERT_EQ(saved.status, 0) << saved.err;

        SettingTexts texts = defaults ? DefaultSettingTexts() : SettingTexts{};
        texts[static_cast<std::size_t>(PrinterSetting::WidthPaper)] = "80";
        texts[static_cast<std::size_t>(PrinterSetting::IDPrinter)] = "Касса 5";
        texts[static_cast<std::size_t>(PrinterSetting::Retraction)] = "";
        const auto composed = ComposeSettingsFile(texts);
        ASSERT_TRUE(composed.ok());
        EXPECT_EQ(ReadWholeFile(path), *composed);
    }
    const Finished shown = RunCli({"ini", "show", folder.file("kassa.ini")});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("IDPrinter=Касса 5\n"));
    EXPECT_THAT(shown.out, HasSubstr("BaudRate=115200\n"));
    EXPECT_THAT(shown.out, HasSubstr("Retraction=  (пусто: в принтер не пишется)\n"));
    EXPECT_THAT(shown.out, Not(HasSubstr("по умолчанию")));
}

// The README's recipe: a file saved for two settings makes a write of those two alone.
TEST(CliIni, FileSavedForTwoSettingsWritesOnlyThoseTwo) {
    TempFolder folder;
    const std::string path = folder.file("kassa.ini");
    ASSERT_EQ(RunCli({"ini", "save", path, "WidthPaper=80", "TypePaper=4"}).status, 0);
    const Finished dryRun = RunCli({"write", "--dry-run", "--file", path});
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_EQ(dryRun.out, "1B 26 50 35 50  WidthPaper\n1B 26 50 05 04  TypePaper\n");
}

// What show prints of a full file is Key=Value words again: saving them reproduces it.
TEST(CliIni, ShownFullFileSavesBackByteForByte) {
    TempFolder folder;
    const std::string path = folder.file("kassa.ini");
    ASSERT_EQ(RunCli({"ini", "save", "--defaults", path, "IDPrinter=Касса 5"}).status, 0);
    const std::string bytes = ReadWholeFile(path);
    const Finished shown = RunCli({"ini", "show", path});
    ASSERT_EQ(shown.status, 0) << shown.err;
    std::vector<std::string> resave = {"ini", "save", folder.file("again.ini")};
    std::istringstream lines(shown.out);
    for (std::string line; std::getline(lines, line);) resave.push_back(line);
    ASSERT_EQ(RunCli(resave).status, 0);
    EXPECT_EQ(ReadWholeFile(folder.file("again.ini")), bytes);
}

TEST(CliIni, ShowMarksDefaultsAndEscapesJson) {
    TempFolder folder;
    const std::string path = folder.file("partial.ini");
    WriteWholeFile(path, "[lomvara]\r\nbaudrate = 9600\r\nParity=\r\nIDPrinter=a\"b\\c\td\x01\r\n");

    const Finished text = RunCli({"ini", "show", path});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("BaudRate=9600\nBitData=8  (по умолчанию)\n"
                                    "Parity=  (пусто: в принтер не пишется)\n"));

    const Finished json = RunCli({"ini", "show", "--json", path});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_THAT(json.out, HasSubstr("{\"file\":\"" + path + "\",\"settings\":[{\"key\":\"BaudRate\","
                                    "\"label\":\"Скорость порта\",\"value\":\"9600\",\"state\":\"set\","
                                    "\"default\":false},"));
    EXPECT_THAT(json.out, HasSubstr("{\"key\":\"BitData\",\"label\":\"Биты данных\",\"value\":\"8\","
                                    "\"state\":\"default\",\"default\":true}"));
    EXPECT_THAT(json.out, HasSubstr("\"value\":\"\",\"state\":\"empty\",\"default\":false}"));
    EXPECT_THAT(json.out, HasSubstr("\"value\":\"a\\\"b\\\\c\\td\\u0001\",\"state\":\"set\",\"default\":false}]}\n"));

    // A file that cannot be read still gives the reader a document, with a kind to branch on.
    const Finished missing = RunCli({"ini", "show", "--json", folder.file("missing.ini")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_THAT(missing.out, testing::StartsWith("{\"result\":\"error\",\"kind\":\"not_found\",\"error\":\""));
}

// A value or a path may carry escape sequences; on the terminal they show, and do nothing.
TEST(CliIni, ControlCharactersReachTheTerminalEscaped) {
    TempFolder folder;
    const std::string path = folder.file("hostile.ini");
    WriteWholeFile(path, "\xEF\xBB\xBF[Lomvara]\r\nIDPrinter=\x1B[2J\x1B]0;TITLE\a\x7F\u009B1m\r\n");

    const Finished text = RunCli({"ini", "show", path});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("IDPrinter=\\x1B[2J\\x1B]0;TITLE\\x07\\x7F\\u009B1m\n"));

    // JSON escapes the C0 codes; the reader's parser gives the text back as it was.
    const Finished json = RunCli({"ini", "show", "--json", path});
    EXPECT_EQ(json.out.find_first_of("\x1B\a"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(json.out)["settings"][11]["value"], "\x1B[2J\x1B]0;TITLE\a\x7F\u009B1m");

    const Finished missing = RunCli({"ini", "show", folder.file("\x1B[2J.ini")});
    EXPECT_THAT(missing.err, HasSubstr("/\\x1B[2J.ini»"));

    for (const Finished& run : {text, missing}) {
        EXPECT_EQ(run.out.find_first_of("\x1B\a\x7F"), std::string::npos);
        EXPECT_EQ(run.err.find_first_of("\x1B\a\x7F"), std::string::npos);
    }
}

// A file name from another system need not be UTF-8; the document must still parse.
TEST(CliIni, ShowJsonStaysValidForANameThatIsNoUtf8) {
    TempFolder folder;
    WriteWholeFile(folder.file("kassa\xFF.ini"), "[Lomvara]\r\nWidthPaper=80\r\n");

    const Finished json = RunCli({"ini", "show", "--json", folder.file("kassa\xFF.ini")});
    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_TRUE(nlohmann::json::accept(json.out)) << json.out;
    EXPECT_EQ(nlohmann::json::parse(json.out)["file"], folder.file("kassa\uFFFD.ini"));
}

TEST(Cli, VersionIsTheProjectVersion) {
    const Finished run = RunCli({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "lomvara-cli " + std::string(kVersion) + "\n");
}

TEST(CliIni, WriteTakesFileAndWordsInOrder) {
    TempFolder folder;
    const std::string path = folder.file("kassa.ini");
    ASSERT_EQ(RunCli({"ini", "save", "--defaults", path, "WidthPaper=80"}).status, 0);

    // Every key of the file goes out; the word after the file wins, the word before it loses.
    const Finished after = RunCli({"write", "--dry-run", "--file", path, "WidthPaper=60"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_THAT(after.out, HasSubstr("1B 26 50 01 0B  BaudRate\n"));
    EXPECT_THAT(after.out, HasSubstr("1B 26 50 35 3C  WidthPaper\n"));
    EXPECT_EQ(std::count(after.out.begin(), after.out.end(), '\n'), 12);

    const Finished before = RunCli({"write", "--dry-run", "WidthPaper=60", "--file", path});
    EXPECT_THAT(before.out, HasSubstr("1B 26 50 35 50  WidthPaper\n"));
}

// The language comes from the environment strings alone: this machine may have no generated
// locale, and C means the program's own Russian, as scripts have always read it.
TEST(CliLanguage, HelpFollowsLang) {
    const struct {
        const char* locale;
        const char* firstLine;
    } cases[] = {
        {"en_US.UTF-8", "lomvara-cli — set up a thermal receipt printer on a serial port from a terminal.\n"},
        {"ru_RU.UTF-8", "lomvara-cli — настройка термопринтера чеков на последовательном порту из терминала.\n"},
        {"C", "lomvara-cli — настройка термопринтера чеков на последовательном порту из терминала.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const Finished run = RunCli({"--help"}, c.locale);
        EXPECT_EQ(run.status, 0);
        EXPECT_THAT(run.out, testing::StartsWith(c.firstLine));
    }
    EXPECT_THAT(RunCli({"probe", "--help"}, "de_DE.UTF-8").out, HasSubstr("Connection (like the \"Connect printer\""));
}

// Errors from every layer in the user's language; scripts under C read the Russian they
// always have.
TEST(CliLanguage, ErrorsFollowLang) {
    const std::vector<std::string> probe = {"probe", "--port", "/dev/nonexistent", "--speed", "9600",
                                            "--parity", "No", "--bits", "8"};
    const std::vector<std::string> badValue = {"write", "--dry-run", "WidthPaper=70", "Parity=odd"};
    const std::vector<std::string> unknownOption = {"cut", "--fast"};
    const struct {
        const char* locale;
        const std::vector<std::string>& arguments;
        int status;
        const char* err;
    } cases[] = {
        {"en_US.UTF-8", probe, 1, "Port /dev/nonexistent not found\n"},
        {"ru_RU.UTF-8", probe, 1, "Порт /dev/nonexistent не найден\n"},
        {"C", probe, 1, "Порт /dev/nonexistent не найден\n"},
        {"en_US.UTF-8", badValue, 2,
         "Settings not written, nothing sent:\n"
         "Parity: the value \"odd\" is not supported (accepted: No, Odd, Even)\n"
         "Paper roll width: the value \"70\" is not supported (accepted: 60, 80)\n"},
        {"C", badValue, 2,
         "Настройки не записаны, ничего не отправлено:\n"
         "Четность: значение «odd» не поддерживается (допустимо: No, Odd, Even)\n"
         "Ширина рулона бумаги: значение «70» не поддерживается (допустимо: 60, 80)\n"},
        {"en_US.UTF-8", unknownOption, 2,
         "The command \"cut\" does not take the option \"--fast\".\nHelp: lomvara-cli cut --help\n"},
        {"C", unknownOption, 2, "Команда «cut» не принимает параметр «--fast».\nСправка: lomvara-cli cut --help\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.arguments.front());
        const Finished run = RunCli(c.arguments, c.locale);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
    }
}

// A port setting the file never named must not reach the printer: on a three-wire cable a
// default of ControlFlow=Hardware leaves it unreachable.
TEST(CliIni, WriteSendsOnlyTheKeysTheFileHolds) {
    TempFolder folder;
    WriteWholeFile(folder.file("width.ini"), "[Lomvara]\r\nWidthPaper=80\r\n");
    const Finished width = RunCli({"write", "--dry-run", "--file", folder.file("width.ini")});
    EXPECT_EQ(width.status, 0) << width.err;
    EXPECT_EQ(width.out, "1B 26 50 35 50  WidthPaper\n");

    const std::string wrongFiles[] = {"[Other]\r\nWidthPaper=80\r\n", "WidthPaper=80\r\n", ""};
    for (const std::string& content : wrongFiles) {
        const std::string path = folder.file("wrong.ini");
        WriteWholeFile(path, content);
        const Finished wrong = RunCli({"write", "--dry-run", "--file", path, "TypePaper=2"});
        EXPECT_EQ(wrong.status, 2) << content;
        EXPECT_EQ(wrong.out, "") << content;
        EXPECT_THAT(wrong.err, HasSubstr("В файле «" + path + "» нет ни одной настройки в разделе [Lomvara]; "
                                         "ничего не отправлено.\nКлючи: BaudRate, "))
            << content;
    }
}

}  // namespace
}  // namespace lomvara::test
