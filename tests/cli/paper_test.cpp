// The proof on paper and the printer's word, as a user runs them: lomvara-cli against the
// simulated printer on a pseudo-terminal, the simulator as its own program where its output is
// what is looked at.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "cli_process.h"
#include "protocol/code_pages.h"
#include "protocol/hex_command.h"
#include "support/temp_folder.h"

namespace lomvara::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Json = nlohmann::json;

// Upper limit for each wait on the simulator's output. The waits sit in ASSERT_TRUE, so running
// out of time ends the test there.
constexpr auto kGenerous = std::chrono::seconds(20);

// Parses with exceptions off, so output that is not JSON comes back as a discarded value: the
// failure is recorded with the raw text, and the caller still gets a document to look at.
Json JsonOf(const Finished& run) {
    const Json document = Json::parse(run.out, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << run.out;
    return document;
}

// Each row runs probe twice on one printer: as text in English, compared whole, and as JSON,
// compared key by key.
TEST(CliProbeAnswer, ProbeTellsTheByteAndThePaperInTextAndJson) {
    const struct {
        sim::PaperState paper;
        const char* answer;
        const char* paperWord;  // nullptr: not told
        const char* english;
    } cases[] = {
        {sim::PaperState::Ok, "00", nullptr, "Printer's answer: 00\n"},
        {sim::PaperState::NearEnd, "03", "near_end", "Printer's answer: 03 — paper near end (if the printer has that sensor)\n"},
        {sim::PaperState::Out, "0C", "out", "Printer's answer: 0C — the paper sensor reports no paper\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // A new printer for each row, so no paper state carries over from the row before.
        auto printer = MakePrinter();
        printer->setPaper(c.paper);
        const Finished text = RunCli(Joined({"probe"}, Connection(*printer, "9600")), "en_US.UTF-8");
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(text.out, std::string("The printer answered.\n") + c.english);
        const Finished json = RunCli(Joined({"probe", "--json"}, Connection(*printer, "9600")));
        EXPECT_EQ(json.status, 0) << json.err;
        const Json document = JsonOf(json);
        EXPECT_EQ(document["result"], "answered");
        EXPECT_EQ(document["port"], printer->path());
        EXPECT_EQ(document["speed"], 9600);
        EXPECT_EQ(document["answer"], c.answer);
        // The key has to be absent when there is nothing to tell; a null or empty value under
        // "paper" would fail here.
        EXPECT_EQ(document.contains("paper"), c.paperWord != nullptr);
        // The document is const, and a const lookup cannot add a missing key, so "paper" is read
        // only for the rows that expect it.
        if (c.paperWord) {
            EXPECT_EQ(document["paper"], c.paperWord);
        }
    }
    // A printer silent while out of paper is a printer that did not answer, with the usual
    // message and document.
    auto silent = MakePrinter();
    silent->setPaper(sim::PaperState::OutSilent);
    const Finished none = RunCli(Joined({"probe", "--json"}, Connection(*silent, "9600")));
    // Status 1 comes with a JSON document on standard output all the same, so a script can read
    // the reason.
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(JsonOf(none)["kind"], "no_answer");
}

// One printer serves the whole test and its state builds up: idle first, then paper out with the
// cover open, then wrong real-time answers on top of that, then silence. Moving a step changes
// what the later ones see.
TEST(CliStatus, EachStateOfThePaperAndTheCoverInTextAndJson) {
    auto printer = MakePrinter();
    const Finished idle = RunCli(Joined({"status"}, Connection(*printer, "9600")));
    EXPECT_EQ(idle.status, 0) << idle.err;
    EXPECT_EQ(idle.out, "Ответ принтера: 12\nПринтер на связи (online)\n"
                        "Крышка закрыта, ошибок нет, датчики бумаги не сообщают о её конце\n");
    // One request at a time after the probe, each answered before the next.
    EXPECT_EQ(printer->receivedBytes(), (Bytes{0x1B, 0x76, 0x10, 0x04, 0x01, 0x10, 0x04, 0x02, 0x10, 0x04, 0x04}));

    // Two conditions at once: the probe's answer tells only of the paper (0C), while the cover
    // shows up in the keys filled from the real-time requests.
    printer->setPaper(sim::PaperState::Out);
    printer->setCoverOpen(true);
    const Finished json = RunCli(Joined({"status", "--json"}, Connection(*printer, "9600")));
    EXPECT_EQ(json.status, 0) << json.err;
    const Json document = JsonOf(json);
    EXPECT_EQ(document["result"], "status");
    EXPECT_EQ(document["answer"], "0C");
    EXPECT_EQ(document["paper"], "out");
    EXPECT_EQ(document["online"], false);
    EXPECT_EQ(document["coverOpen"], true);
    EXPECT_EQ(document["paperEndStop"], true);
    EXPECT_EQ(document["rollEnd"], true);
    // An open cover and missing paper take the printer offline but are not reported as an error.
    EXPECT_EQ(document["error"], false);

    // The probe answered, the real-time requests not in their pattern: exit status 1, and why.
    printer->answerRealTimeWith(0x04);
    const Finished unknown = RunCli(Joined({"status"}, Connection(*printer, "9600")));
    EXPECT_EQ(unknown.status, 1);
    // The paper is still out from the step before, hence 0C. What the probe learned stays on
    // standard output, and the failure goes to standard error.
    EXPECT_EQ(unknown.out, "Ответ принтера: 0C — датчик сообщает, что бумаги нет\n");
    EXPECT_EQ(unknown.err, "Принтер не ответил на запрос состояния реального времени\n");
    const Json noStatus = JsonOf(RunCli(Joined({"status", "--json"}, Connection(*printer, "9600"))));
    EXPECT_EQ(noStatus["result"], "no_status");
    // An unknown state is left out of the document, not written as false, which would read as a
    // printer known to be offline.
    EXPECT_FALSE(noStatus.contains("online"));

    printer->answerNever();
    EXPECT_EQ(RunCli(Joined({"status"}, Connection(*printer, "9600"))).status, 1);
    // Status 2 is a refused command line, apart from the 1 of a printer that does not answer:
    // --code-page belongs to test-print, not to status.
    EXPECT_EQ(RunCli({"status", "--code-page", "17"}).status, 2);
}

// Holds three accounts of one run against each other: the bytes the printer received, the JSON on
// standard output and the exchange log on standard error. The log's separate stream is what lets
// --json and --trace be used together.
TEST(CliTestPrint, SendsTheReceiptAfterTheProbeAndTracesIt) {
    auto printer = MakePrinter();
    const Finished run = RunCli(Joined({"test-print", "--json", "--trace"}, Connection(*printer, "9600")));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json document = JsonOf(run);
    EXPECT_EQ(document["result"], "printed");
    EXPECT_EQ(document["codePage"], 17);
    EXPECT_EQ(document["answer"], "12");
    const Bytes received = printer->receivedBytes();
    // Guards the iterator arithmetic below, which steps over the probe's two bytes.
    ASSERT_GT(received.size(), 2U);
    const Bytes receipt(received.begin() + 2, received.end());  // after the probe
    EXPECT_EQ(Bytes(received.begin(), received.begin() + 2), (Bytes{0x1B, 0x76}));
    EXPECT_EQ(document["byteCount"], receipt.size());
    EXPECT_EQ(document["bytes"], FormatHex(receipt));
    // ESC @ resets the printer, then ESC t picks the character table: 0x11 is 17, the codePage the
    // document reports.
    EXPECT_EQ(Bytes(receipt.begin(), receipt.begin() + 5), (Bytes{0x1B, 0x40, 0x1B, 0x74, 0x11}));
    // The receipt ends with the cut command, ESC i.
    EXPECT_EQ(Bytes(receipt.end() - 2, receipt.end()), (Bytes{0x1B, 0x69}));
    EXPECT_LE(receipt.size(), 1536U);
    // The exchange log shows the receipt going out after the probe's answer.
    const std::size_t answered = run.err.find("read     12");
    const std::size_t written = run.err.find("1B 40 1B 74 11");
    EXPECT_NE(answered, std::string::npos) << run.err;
    EXPECT_NE(written, std::string::npos) << run.err;
    // Means something only with the two checks above: npos is the largest value, so a receipt
    // missing from the log would pass as coming after the answer.
    EXPECT_LT(answered, written);

    const Finished latin = RunCli(Joined({"test-print", "--code-page", "0"}, Connection(*printer, "9600")));
    EXPECT_EQ(latin.status, 0) << latin.err;
    EXPECT_THAT(latin.out, HasSubstr("Пробный чек отправлен: "));
    EXPECT_THAT(latin.out, HasSubstr(" байт, таблица символов 0\n"));
}

TEST(CliTestPrint, ExitStatusesAndTheDryRun) {
    auto printer = MakePrinter();
    printer->answerNever();
    const Finished silent = RunCli(Joined({"test-print"}, Connection(*printer, "9600")));
    EXPECT_EQ(silent.status, 1);
    EXPECT_EQ(printer->receivedBytes(), (Bytes{0x1B, 0x76}));  // nothing but the probe

    // In turn: a number that is not offered, a valid number with a letter after it, a negative one
    // and an empty argument. No port is named, and none is needed to refuse them.
    for (const char* page : {"5", "17x", "-1", ""}) {
        const Finished wrong = RunCli({"test-print", "--dry-run", "--code-page", page});
        EXPECT_EQ(wrong.status, 2) << page;
        EXPECT_THAT(wrong.err, HasSubstr("(допустимо: 0, 17)")) << page;
    }
    EXPECT_EQ(RunCli({"test-print", "extra"}).status, 2);

    // Runs without any connection arguments: the dry run shows the receipt at both widths and then
    // its bytes, with no printer involved.
    const Finished dry = RunCli({"test-print", "--dry-run"}, "en_US.UTF-8");
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_THAT(dry.out, StartsWith("The receipt, characters a line: 32\nTEST RECEIPT\n"));
    EXPECT_THAT(dry.out, HasSubstr("The receipt, characters a line: 48\n"));
    EXPECT_THAT(dry.out, HasSubstr("\n1B 40 1B 74 11 "));
    const Json json = JsonOf(RunCli({"test-print", "--dry-run", "--json", "--code-page", "0"}));
    EXPECT_EQ(json["result"], "dry_run");
    EXPECT_EQ(json["codePage"], 0);
    EXPECT_EQ(json["previews"].size(), 2U);
}

// The PNG's size from its header, and whether any dot is black. The simulator writes stored
// deflate blocks, so the rows stand in the file as they are: any byte of them that is not
// all white (FF) holds black dots.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Counts bytes, not dots: a byte with one black dot and a byte with eight each add one.
    std::size_t darkBytes = 0;
};

// Returns a Picture of zeros when the file is missing, too short or not a PNG, so the caller's
// check of the width is what fails.
Picture ReadPicture(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Picture picture;
    // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk, enough for the fixed
    // offsets read below. The compare starts at 1 because the signature's first byte is not a
    // letter.
    if (png.size() < 33 || png.compare(1, 3, "PNG") != 0) return picture;
    // Through unsigned char first: where char is signed, a byte from 0x80 up would otherwise widen
    // to a huge number and spoil the shifts.
    const auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])); };
    // PNG stores sizes with the high byte first: 00 00 02 40 is 2 * 256 + 64 = 576.
    picture.width = at(16) << 24 | at(17) << 16 | at(18) << 8 | at(19);
    picture.height = at(20) << 24 | at(21) << 16 | at(22) << 8 | at(23);
    const std::size_t data = png.find("IDAT");
    // One bit a dot, rounded up to whole bytes, plus the filter byte that starts each PNG row: 576
    // dots take 72 + 1 = 73 bytes.
    const std::size_t stride = (picture.width + 7) / 8 + 1;
    // zlib's two bytes, then 5 bytes before each block of at most 65535.
    std::size_t row = 0;
    // Despite its name, inBlock counts row bytes across all blocks and is not reset at a new one,
    // since a row may begin in one block and end in the next. Stopping at the last row keeps the
    // checksums after the data out of the count.
    for (std::size_t i = data + 4 + 2, inBlock = 0, blockLeft = 0; row < picture.height && i < png.size(); ++i) {
        if (blockLeft == 0) {
            // A stored block's header is a flag byte, the length with its low byte first, and the
            // length's complement. Adding 4 here and 1 in the loop steps over all five.
            blockLeft = at(i + 1) | at(i + 2) << 8;
            i += 4;
            continue;
        }
        --blockLeft;
        // Position 0 of each row is the filter byte, not dots, so it is passed over whatever its
        // value.
        if (inBlock % stride != 0 && at(i) != 0xFF) ++picture.darkBytes;
        if (++inBlock % stride == 0) ++row;
    }
    return picture;
}

// Drives the simulator as a separate process through three receipts: a test receipt at 48 columns,
// a short one sent as raw bytes at 32, and a test receipt at 32. The text is examined after the
// simulator has ended, then the picture of each.
TEST(PrinterSimPaper, PrintsTheTestReceiptAsTextAndAsAPictureAtItsColumns) {
    TempFolder folder;
    CliProcess simulator({"--paper", "near-end", "--paper-dir", folder.path().string()}, StandardOutput::Captured,
                         LOMVARA_PRINTER_SIM_PATH, "en_US.UTF-8");
    // The first line of output is the port's path; until its line break arrives the name may be
    // incomplete.
    ASSERT_TRUE(simulator.waitForOutput("\n", kGenerous));
    const std::string output = simulator.outputSoFar();
    const std::string port = output.substr(0, output.find('\n'));
    const std::vector<std::string> connection = {"--port", port, "--speed", "9600", "--parity", "No", "--bits", "8"};

    const Finished wide = RunCli(Joined({"test-print"}, connection));
    ASSERT_EQ(wide.status, 0) << wide.err;
    EXPECT_THAT(wide.out, HasSubstr("Ответ принтера: 03 — бумага заканчивается"));
    // The first receipt has to be out before WidthPaper is written, or it would not be seen whole
    // at 48 columns.
    ASSERT_TRUE(simulator.waitForOutput("8<---", kGenerous));
    // 58 mm paper: 32 columns from now on; then a byte it does not know, and a cut.
    ASSERT_EQ(RunCli(Joined({"write", "WidthPaper=60"}, connection)).status, 0);
    // 1B 4A 20 is the part shown in angle brackets, 41 0A prints "A" and ends the line, and 1B 69
    // cuts.
    ASSERT_EQ(RunCli(Joined({"send", "1B 4A 20 41 0A 1B 69"}, connection)).status, 0);
    ASSERT_EQ(RunCli(Joined({"test-print"}, connection)).status, 0);
    // The scissors sign fills one column and the dashes 31, so the line is exactly as wide as the
    // paper. In UTF-8 the sign takes three bytes, so size() is not the number of columns.
    const std::string cut32 = "\u2702" + std::string(31, '-') + "\n";
    ASSERT_TRUE(simulator.waitForOutput(cut32 + "<1B 4A 20>A\n" + cut32, kGenerous)) << simulator.outputSoFar();
    ASSERT_TRUE(simulator.waitForOutput(cut32 + "ПРОБНЫЙ ЧЕК\n", kGenerous)) << simulator.outputSoFar();
    // Sent only after the last receipt's heading has been seen; wait() then collects both output
    // streams up to the exit, which has to be an orderly one with status 0.
    simulator.sendSignal(SIGTERM);
    const Finished ended = simulator.wait();
    EXPECT_EQ(ended.status, 0) << ended.err;

    // The first receipt, at 48 columns, whole between its two cut lines.
    const std::string cut48 = "\u2702" + std::string(47, '-') + "\n";
    const std::size_t start = ended.out.find(cut48);
    ASSERT_NE(start, std::string::npos) << ended.out;
    // Starts past the first cut line, which would otherwise be found again and leave nothing
    // between the two.
    const std::size_t end = ended.out.find(cut48, start + cut48.size());
    ASSERT_NE(end, std::string::npos);
    const std::string first = ended.out.substr(start + cut48.size(), end - start - cut48.size());
    EXPECT_THAT(first, StartsWith("ПРОБНЫЙ ЧЕК\nlomvara-cli "));
    // This ruler is exactly 48 characters, so the line breaks on both sides show that the full
    // width fits unbroken. The shorter one, of 42, breaks into 32 and 10 on the narrow paper
    // below.
    EXPECT_THAT(first, HasSubstr("\n----+----1----+----2----+----3----+----4----+--|\n"));
    EXPECT_THAT(first, HasSubstr("\n8x АБВГДЕЖЗИЙКЛМНОП\n"));
    EXPECT_THAT(first, HasSubstr("\nThe quick brown fox jumps over the lazy dog\n"));
    // Every byte of it understood: the one '<' is the cut marker's "8<".
    EXPECT_EQ(std::count(first.begin(), first.end(), '<'), 1) << first;
    // At 32 columns the same rulers break.
    EXPECT_THAT(ended.out, HasSubstr("\n----+----1----+----2----+----3--\n--+----4-|\n"));

    // Twelve dots a column: 48 * 12 = 576 and 32 * 12 = 384.
    const struct {
        const char* name;
        std::uint32_t width;
    } pictures[] = {{"receipt-001.png", 576}, {"receipt-002.png", 384}, {"receipt-003.png", 384}};
    for (const auto& expected : pictures) {
        SCOPED_TRACE(expected.name);
        const Picture picture = ReadPicture(folder.path() / expected.name);
        EXPECT_EQ(picture.width, expected.width);
        EXPECT_GT(picture.height, 0U);
        // Shows that something was drawn: a blank picture of the right size would pass the two
        // checks above.
        EXPECT_GT(picture.darkBytes, 100U);
    }
    // A floor of 1500 dots, 50 lines of 30, catches a picture that holds only part of the receipt.
    EXPECT_GT(ReadPicture(folder.path() / "receipt-001.png").height, 50U * 30U);  // some 55 lines
    EXPECT_THAT(ended.err, HasSubstr("Receipt picture: " + (folder.path() / "receipt-003.png").string()));
}

// No signal is sent here: wait() returns because the simulator ends by itself with status 2. The
// second case has the option as the last word, with no value after it.
TEST(PrinterSimPaper, RefusesAStateItDoesNotKnowAndAFolderLeftOut) {
    const Finished state = CliProcess({"--paper", "wet"}, StandardOutput::Captured, LOMVARA_PRINTER_SIM_PATH).wait();
    EXPECT_EQ(state.status, 2);
    EXPECT_THAT(state.err, StartsWith("--paper: «wet» — нужно ok, near-end, out или out-silent"));
    const Finished dir = CliProcess({"--paper-dir"}, StandardOutput::Captured, LOMVARA_PRINTER_SIM_PATH).wait();
    EXPECT_EQ(dir.status, 2);
    EXPECT_THAT(dir.err, StartsWith("--paper-dir: нужна папка"));
}

}  // namespace
}  // namespace lomvara::test
