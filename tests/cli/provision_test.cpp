// lomvara-cli provision: every printer on the ports found, written and checked at once, each
// port's result on its own line as it ends, and a status that says whether all went well.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_process.h"
#include "protocol/command_set.h"
#include "protocol/hex_command.h"
#include "support/temp_folder.h"

namespace lomvara::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// Every byte the printer received at one line speed, in order.
std::string BytesAt(const PtyPrinter& printer, int baudRate) {
    std::string bytes;
    for (const sim::ReceivedChunk& chunk : printer.received())
        if (chunk.baudRate == baudRate) bytes += (bytes.empty() ? "" : " ") + FormatHex(chunk.bytes);
    return bytes;
}

std::vector<std::string> OutputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

const std::string kBatch = "1B 26 50 35 50 1B 26 50 05 04";  // WidthPaper=80, TypePaper=4

// A printer answering at 115200 beside a port where nothing answers.
struct PrinterBesideSilentPort {
    PrinterBesideSilentPort() {
        printer->answerAtSpeeds({115200});
        silent->answerNever();
    }
    std::unique_ptr<PtyPrinter> printer = MakePrinter();
    std::unique_ptr<PtyPrinter> silent = MakePrinter();
};

// The README's recipe, as written: a file of two settings, then provision over the ports.
TEST(CliProvision, RecipeWritesEveryPrinterFoundAndChecksIt) {
    auto fast = MakePrinter();
    fast->answerAtSpeeds({115200});
    auto slower = MakePrinter();
    slower->answerAtSpeeds({57600});
    TempFolder folder;
    const std::string file = folder.file("kassa.ini");
    ASSERT_EQ(RunCli({"ini", "save", file, "WidthPaper=80", "TypePaper=4"}).status, 0);

    const Finished run = RunCli({"provision", "--file", file, fast->path(), slower->path()});

    EXPECT_EQ(run.status, 0) << run.err;
    // A pty keeps 8 data bits whatever is asked, so the first attempt at the speed answers.
    EXPECT_THAT(OutputLines(run.out),
                ElementsAre(fast->path() + ": найден на 115200 7-N-1; записано: WidthPaper, TypePaper; "
                                           "отвечает на 115200 7-N-1",
                            slower->path() + ": найден на 57600 7-N-1; записано: WidthPaper, TypePaper; "
                                             "отвечает на 57600 7-N-1",
                            "Портов: 2; принтеров найдено: 2, записано и проверено: 2; портов со сбоем: 0."));
    // Only the two keys the file was given; then the check's probe.
    // Each ends with its probe and the confirmation, the batch and the check's probe; the one
    // at 57600 first went unanswered through the six attempts at 115200.
    ASSERT_TRUE(fast->waitForBytes(2 + 2 + 10 + 2, 5s));
    ASSERT_TRUE(slower->waitForBytes(6 * 2 + 2 + 2 + 10 + 2, 5s));
    EXPECT_THAT(BytesAt(*fast, 115200), EndsWith("1B 76 " + kBatch + " 1B 76"));
    EXPECT_THAT(BytesAt(*slower, 57600), EndsWith("1B 76 " + kBatch + " 1B 76"));
    EXPECT_THAT(BytesAt(*slower, 115200), Not(HasSubstr("1B 26")));
}

// One JSON object per port as it ends, then the summary; a port that failed, or a printer
// that did not answer where it went, makes the status 3.
TEST(CliProvision, JsonObjectPerPortAndStatusThreeWhenAPortFailed) {
    auto moves = MakePrinter();  // answers where it is sent too
    moves->answerAtSpeeds({9600, 2400});
    auto staysSilent = MakePrinter();  // does not answer at the new speed
    staysSilent->answerAtSpeeds({9600});
    TempFolder folder;
    const std::string file = folder.file("kassa.ini");
    WriteWholeFile(file, "[Lomvara]\r\nBaudRate=2400\r\nWidthPaper=80\r\n");

    const Finished run =
        RunCli({"provision", "--json", "--file", file, moves->path(), staysSilent->path(), "/dev/lomvara-none"});

    EXPECT_EQ(run.status, 3) << run.err;
    const std::vector<std::string> lines = OutputLines(run.out);
    ASSERT_EQ(lines.size(), 4U) << run.out;
    std::vector<nlohmann::json> ports;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) ports.push_back(nlohmann::json::parse(lines[i]));
    const auto checkedAt2400 = nlohmann::json{{"speed", 2400}, {"parity", "No"}, {"bits", 7}};
    const auto written = [&](const PtyPrinter& printer) {
        return nlohmann::json{{"port", printer.path()},  {"stableName", printer.path()}, {"result", "written"},
                              {"speed", 9600},           {"parity", "No"},
                              {"bits", 7},               {"keys", {"BaudRate", "WidthPaper"}},
                              {"written", {"BaudRate", "WidthPaper"}}, {"checkedAt", checkedAt2400}};
    };
    nlohmann::json answered = written(*moves);
    answered["checked"] = true;
    // The check's answer, as probe --json gives it.
    answered["checkedAt"]["answer"] = "12";
    nlohmann::json silent = written(*staysSilent);
    silent["checked"] = false;
    silent["kind"] = "no_answer";
    silent["error"] = "Принтер не ответил на 2400 7-N-1: проверьте кабель";
    const nlohmann::json missing = {{"port", "/dev/lomvara-none"},
                                    {"stableName", "/dev/lomvara-none"},
                                    {"result", "error"},
                                    {"kind", "not_found"},
                                    {"error", "Порт /dev/lomvara-none не найден"}};
    EXPECT_THAT(ports, UnorderedElementsAre(answered, silent, missing));
    // The port that could not open ends first, long before the printers are found.
    EXPECT_EQ(ports.front(), missing);
    EXPECT_EQ(lines.back(), "{\"summary\":{\"ports\":3,\"found\":2,\"written\":1,\"failed\":2}}");
}

// /dev/ttyUSB* and /dev/serial/by-id/* name every adapter twice: the device is searched and
// written once, its result said under each name, and the run is a success.
TEST(CliProvision, ADeviceNamedTwiceIsWrittenOnceAndReportedUnderEachName) {
    auto printer = MakePrinter();
    printer->answerAtSpeeds({115200});
    TempFolder folder;
    const std::string link = folder.file("usb-Kassa_Printer-if00-port0");
    std::filesystem::create_symlink(printer->path(), link);
    const std::string file = folder.file("kassa.ini");
    WriteWholeFile(file, "[Lomvara]\r\nWidthPaper=80\r\nTypePaper=4\r\n");

    const Finished run = RunCli({"provision", "--file", file, printer->path(), link, printer->path()});

    EXPECT_EQ(run.status, 0) << run.err;
    const std::string result = ": найден на 115200 7-N-1; записано: WidthPaper, TypePaper; отвечает на 115200 7-N-1";
    EXPECT_THAT(OutputLines(run.out), ElementsAre(printer->path() + result, link + result, printer->path() + result,
                                                  "Портов: 3; принтеров найдено: 3, записано и проверено: 3; "
                                                  "портов со сбоем: 0."));
    ASSERT_TRUE(printer->waitForBytes(2 + 2 + 10 + 2, 5s));
    const std::string bytes = BytesAt(*printer, 115200);
    EXPECT_EQ(bytes.find(kBatch), bytes.rfind(kBatch)) << "written more than once: " << bytes;

    const Finished detect = RunCli({"detect", link, printer->path()});
    EXPECT_EQ(detect.status, 0) << detect.err;
    EXPECT_EQ(detect.out, link + " 115200 No 7\nОтвет принтера: 12\n");
}

// Each open port holds two descriptors: at a limit of 32 only a dozen ports fit at once. The
// ports past it wait for a descriptor instead of failing, and every printer is set up.
TEST(CliProvision, PortsPastTheLimitOfOpenFilesWaitForADescriptor) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime tests memory through a pipe of its own before it trusts an
    // object's type: with every descriptor taken on purpose, it reports objects as invalid.
    GTEST_SKIP() << "no descriptor is left for the sanitizers' own checks";
#endif
    constexpr int kPrinters = 30;
    std::vector<std::unique_ptr<PtyPrinter>> printers;
    std::vector<std::string> arguments = {"--nofile=32:32", LOMVARA_CLI_PATH, "provision", "--json", "--file"};
    TempFolder folder;
    const std::string file = folder.file("kassa.ini");
    WriteWholeFile(file, "[Lomvara]\r\nWidthPaper=80\r\n");
    arguments.push_back(file);
    for (int i = 0; i < kPrinters; ++i) {
        printers.push_back(MakePrinter());
        printers.back()->answerAtSpeeds({115200});
        arguments.push_back(printers.back()->path());
    }

    const Finished run = ChildProcess("/usr/bin/prlimit", arguments).wait();

    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = OutputLines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "{\"summary\":{\"ports\":30,\"found\":30,\"written\":30,\"failed\":0}}") << run.out;
}

// A port's name may hold a line break: its line stays one, and cannot pass for another port's.
TEST(CliProvision, ALineBreakInAPortsNameCannotForgeALine) {
    TempFolder folder;
    const std::string file = folder.file("kassa.ini");
    WriteWholeFile(file, "[Lomvara]\r\nWidthPaper=80\r\n");
    const std::string forged = "/dev/lomvara-none\n/dev/ttyUSB0: найден на 115200 7-N-1; записано: WidthPaper";

    const Finished run = RunCli({"provision", "--file", file, forged});

    EXPECT_THAT(OutputLines(run.out),
                ElementsAre("/dev/lomvara-none\\x0A/dev/ttyUSB0: найден на 115200 7-N-1; записано: WidthPaper: "
                            "Порт /dev/lomvara-none\\x0A/dev/ttyUSB0: найден на 115200 7-N-1; записано: WidthPaper "
                            "не найден",
                            "Портов: 1; принтеров найдено: 0, записано и проверено: 0; портов со сбоем: 1."));
}

// A dry run searches and says what it would write, and writes nothing; no printer is status 1.
TEST(CliProvision, DryRunWritesNothingAndNoPrinterIsStatusOne) {
    const PrinterBesideSilentPort ports;
    const auto& [printer, silent] = std::tie(ports.printer, ports.silent);
    TempFolder folder;
    const std::string file = folder.file("kassa.ini");
    ASSERT_EQ(RunCli({"ini", "save", file, "WidthPaper=80", "TypePaper=4"}).status, 0);

    const Finished dryRun = RunCli({"provision", "--dry-run", "--file", file, printer->path(), silent->path()});
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_THAT(OutputLines(dryRun.out),
                ElementsAre(printer->path() + ": найден на 115200 7-N-1; будет записано: WidthPaper, TypePaper",
                            silent->path() + ": принтер не найден",
                            "Портов: 2; принтеров найдено: 1; портов со сбоем: 0. Ничего не записано (--dry-run)."));
    EXPECT_THAT(BytesAt(*printer, 115200), Not(HasSubstr("1B 26")));

    const Finished none = RunCli({"provision", "--file", file, "/dev/lomvara-none"});
    EXPECT_EQ(none.status, 1);
    EXPECT_THAT(OutputLines(none.out),
                ElementsAre("/dev/lomvara-none: Порт /dev/lomvara-none не найден",
                            "Портов: 1; принтеров найдено: 0, записано и проверено: 0; портов со сбоем: 1."));
}

// Ctrl+C stops every port: the printer being written says what it received, the port still
// searched says it was interrupted, and the status is the signal's.
TEST(CliProvision, InterruptStopsEveryPortAndSaysWhatEachPrinterReceived) {
    const PrinterBesideSilentPort ports;
    const auto& [printer, silent] = std::tie(ports.printer, ports.silent);
    TempFolder folder;
    const std::string file = folder.file("kassa.ini");
    WriteWholeFile(file, "[Lomvara]\r\nBaudRate=115200\r\nBitData=8\r\nParity=No\r\nControlFlow=No\r\nWidthPaper=80\r\n");

    CliProcess process({"provision", "--file", file, printer->path(), silent->path()});
    // The search's probe and its confirmation, and the first port frame: the program now
    // waits before its side follows, with three more port frames and the batch to go.
    ASSERT_TRUE(printer->waitForBytes(2 + 2 + 5, 10s));
    process.sendSignal(SIGINT);
    const Finished run = process.wait();

    EXPECT_EQ(run.status, 130) << run.err;
    const std::vector<std::string> lines = OutputLines(run.out);
    ASSERT_EQ(lines.size(), 3U) << run.out;
    EXPECT_THAT(run.out, HasSubstr(printer->path() + ": найден на 115200 7-N-1; запись прервана: "));
    EXPECT_THAT(run.out, HasSubstr("; принтер получил: BaudRate"));
    EXPECT_THAT(run.out, Not(HasSubstr("WidthPaper")));
    EXPECT_THAT(run.out, HasSubstr(silent->path() + ": прервано\n"));
    // Both ports are free again.
    for (const PtyPrinter* port : {printer.get(), silent.get()}) {
        const Finished probe = RunCli(Joined({"probe"}, Connection(*port, "115200")));
        EXPECT_THAT(probe.err, Not(HasSubstr("занят"))) << port->path();
    }
}

// A printer that answers later than the first pass waits is found by its own port's patient
// pass, at its own settings, and checked with the same patience; the printer beside it is set
// up meanwhile.
TEST(CliProvisionTimingTest, LatePrinterIsFoundByItsPortsPatientPass) {
    auto late = MakePrinter();
    late->answerAtSpeeds({115200});
    late->setAnswerDelay(600ms);
    auto prompt = MakePrinter();
    prompt->answerAtSpeeds({115200});
    TempFolder folder;
    const std::string file = folder.file("kassa.ini");
    WriteWholeFile(file, "[Lomvara]\r\nWidthPaper=80\r\n");

    const Finished run = RunCli({"provision", "--file", file, late->path(), prompt->path()});

    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_THAT(OutputLines(run.out),
                ElementsAre(prompt->path() + ": найден на 115200 7-N-1; записано: WidthPaper; отвечает на 115200 7-N-1",
                            late->path() + ": найден на 115200 7-N-1; записано: WidthPaper; отвечает на 115200 7-N-1",
                            "Портов: 2; принтеров найдено: 2, записано и проверено: 2; портов со сбоем: 0."));
}

}  // namespace
}  // namespace lomvara::test
