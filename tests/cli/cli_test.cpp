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

#include <nlohmann/json.hpp>

#include "base/version.h"
#include "cli_process.h"
#include "protocol/command_set.h"
#include "settings_file/settings_file.h"
#include "sim/pty_printer.h"
#include "support/temp_folder.h"

namespace lomvara::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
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
        OfflineCase{"OptionOfAnotherCommand", {"probe", "--json"}, 2, "",
                    "Команда «probe» не принимает параметр «--json»."},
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
        OfflineCase{"ParityInOtherCase",
                    {"probe", "--port", "/dev/ttyUSB0", "--speed", "9600", "--parity", "no", "--bits", "8"},
                    2, "", "Параметр --parity: значение «no» не поддерживается (допустимо: No, Odd, Even)"},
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
        OfflineCase{"WriteDryRunChecksGivenConnection",
                    {"write", "--dry-run", "--port", "/dev/ttyUSB0", "WidthPaper=80"}, 2, "",
                    "Не задано: --speed, --parity, --bits."},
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
        OfflineCase{"DetectOnlyPortsThatCannotOpen", {"detect", "/dev/lomvara-none"}, 1, "",
                    "Принтер не подключен\n\nПоиск шёл на портах (1): /dev/lomvara-none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliHelp, ProgramAndEveryCommandHaveHelp) {
    const std::vector<std::vector<std::string>> calls = {
        {"--help"},        {"ports", "--help"}, {"detect", "-h"},          {"probe", "--help"},
        {"write", "--help"}, {"cut", "--help"}, {"send", "--help"},        {"ini", "--help"},
        {"ini", "show", "--help"}, {"ini", "save", "--help"}};
    for (const auto& call : calls) {
        SCOPED_TRACE(call.front());
        const Finished run = RunCli(call);
        EXPECT_EQ(run.status, 0);
        EXPECT_THAT(run.out, HasSubstr("lomvara-cli"));
        EXPECT_THAT(run.err, IsEmpty());
    }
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
        PrinterCase{"ProbeAnswered", {"probe"}, {9600}, "9600", 0, "Принтер ответил.\n", "",
                    {{9600, "1B 76"}}},
        PrinterCase{"ProbeAtWrongSpeed", {"probe"}, {9600}, "19200", 1, "", kNoAnswer, {{19200, "1B 76"}}},
        PrinterCase{"CutAfterProbe", {"cut"}, {9600}, "9600", 0, "Команда обрезки отправлена: 1B 69\n", "",
                    {{9600, "1B 76 1B 69"}}},
        PrinterCase{"CutToSilentPrinterSendsOnlyProbe", {"cut"}, {}, "9600", 1, "", kNoAnswer,
                    {{9600, "1B 76"}}},
        PrinterCase{"SendHex", {"send", "1B 40"}, {9600}, "9600", 0, "Команда отправлена: 1B 40\n", "",
                    {{9600, "1B 76 1B 40"}}},
        PrinterCase{"SendBadHexTouchesNoPort", {"send", "1B 4"}, {9600}, "9600", 2, "",
                    "не отправлена", {}},
        // The speed frame goes at the old speed; the batch follows at the new one, and then
        // one probe there says whether the printer answers at the new settings.
        PrinterCase{"WriteFollowsNewSpeed", {"write", "WidthPaper=80", "BaudRate=115200"}, {9600, 115200},
                    "9600", 0,
                    "Записано: BaudRate, WidthPaper.\n"
                    "Принтер отвечает на 115200 8-N-1 — подключитесь заново\n",
                    "", {{9600, "1B 76 1B 26 50 01 0B"}, {115200, "1B 26 50 35 50 1B 76"}}},
        PrinterCase{"WriteToPrinterSilentAtNewSpeed", {"write", "BaudRate=19200"}, {9600}, "9600", 0,
                    "Записано: BaudRate.\n"
                    "Принтер не ответил на 19200 8-N-1: проверьте кабель (управление потоком?)\n",
                    "", {{9600, "1B 76 1B 26 50 01 13"}, {19200, "1B 76"}}},
        PrinterCase{"WriteBatchOnly", {"write", "IDPrinter=44", "TypePaper=5"}, {9600}, "9600", 0,
                    "Записано: TypePaper, IDPrinter.\n", "",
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
        {"/dev/serial/by-path/pci-0000:00:14.0:96O0:No:8", "96O0"},
        {"/dev/ttyUSB0:9600:no:8", "no"},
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
    EXPECT_THAT(run.out, HasSubstr("{\"result\":\"not_found\",\"triedPorts\":[\"/dev/lomvara-none\"],"
                                   "\"attemptsPerPort\":42,\"failedPorts\":[{\"port\":\"/dev/lomvara-none\","
                                   "\"error\":\""));
    EXPECT_THAT(run.out, HasSubstr("\"untriedPorts\":[]}\n"));
    EXPECT_THAT(run.err, HasSubstr("Поиск шёл на портах (1): /dev/lomvara-none; на каждом — 42 сочетания"));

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
    const std::vector<std::string> exchange = {"open", "set", "discard", "write", "read", "write", "close"};

    const Finished traced = RunCli(Joined({"cut", "--trace"}, Connection(*printer, "9600")));
    EXPECT_EQ(traced.status, 0) << traced.err;
    EXPECT_EQ(TracedEvents(traced.err, printer->path()), exchange);
    EXPECT_THAT(traced.err, HasSubstr("  " + printer->path() + "  set      9600 8-N-1\n"));
    EXPECT_THAT(traced.err, HasSubstr("  write    1B 76 "));
    EXPECT_THAT(traced.err, HasSubstr("|.v|\n"));
    EXPECT_THAT(traced.err, HasSubstr("  write    1B 69 "));
    EXPECT_EQ(traced.out, "Команда обрезки отправлена: 1B 69\n");

    TempFolder folder;
    const std::string file = folder.file("trace.txt");
    const Finished toFile = RunCli(Joined({"probe", "--trace=" + file}, Connection(*printer, "19200")));
    EXPECT_EQ(toFile.status, 1);
    EXPECT_THAT(toFile.err, Not(HasSubstr(" ms  ")));
    std::ifstream saved(file);
    const std::string trace((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(TracedEvents(trace, printer->path()),
              (std::vector<std::string>{"open", "set", "discard", "write", "timeout", "close"}));
    EXPECT_THAT(trace, HasSubstr("  timeout  no byte within "));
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

// ---- Settings files: the same bytes as the window's save, read back as the window loads. ----

TEST(CliIni, SaveWritesWhatTheWindowWouldAndShowReadsItBack) {
    TempFolder folder;
    const std::string path = folder.file("kassa.ini");
    const Finished saved = RunCli({"ini", "save", path, "WidthPaper=80", "IDPrinter=Касса 5", "Retraction="});
    ASSERT_EQ(saved.status, 0) << saved.err;

    SettingTexts texts = DefaultSettingTexts();
    texts[static_cast<std::size_t>(PrinterSetting::WidthPaper)] = "80";
    texts[static_cast<std::size_t>(PrinterSetting::IDPrinter)] = "Касса 5";
    texts[static_cast<std::size_t>(PrinterSetting::Retraction)] = "";
    const auto composed = ComposeSettingsFile(texts);
    ASSERT_TRUE(composed.ok());
    const std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes, *composed);

    // What show prints is Key=Value words again: saving them reproduces the file byte for byte.
    const Finished shown = RunCli({"ini", "show", path});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("IDPrinter=Касса 5\n"));
    EXPECT_THAT(shown.out, Not(HasSubstr("по умолчанию")));
    std::vector<std::string> resave = {"ini", "save", folder.file("again.ini")};
    std::istringstream lines(shown.out);
    for (std::string line; std::getline(lines, line);) resave.push_back(line);
    ASSERT_EQ(RunCli(resave).status, 0);
    EXPECT_EQ(ReadWholeFile(folder.file("again.ini")), bytes);
}

TEST(CliIni, ShowMarksDefaultsAndEscapesJson) {
    TempFolder folder;
    const std::string path = folder.file("partial.ini");
    WriteWholeFile(path, "[lomvara]\r\nbaudrate = 9600\r\nIDPrinter=a\"b\\c\td\x01\r\n");

    const Finished text = RunCli({"ini", "show", path});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_THAT(text.out, HasSubstr("BaudRate=9600\nBitData=8  (по умолчанию)\n"));

    const Finished json = RunCli({"ini", "show", "--json", path});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_THAT(json.out, HasSubstr("{\"file\":\"" + path + "\",\"settings\":[{\"key\":\"BaudRate\","
                                    "\"label\":\"Скорость порта\",\"value\":\"9600\",\"default\":false},"));
    EXPECT_THAT(json.out, HasSubstr("{\"key\":\"BitData\",\"label\":\"Биты данных\",\"value\":\"8\","
                                    "\"default\":true}"));
    EXPECT_THAT(json.out, HasSubstr("\"value\":\"a\\\"b\\\\c\\td\\u0001\",\"default\":false}]}\n"));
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
    ASSERT_EQ(RunCli({"ini", "save", path, "WidthPaper=80"}).status, 0);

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
