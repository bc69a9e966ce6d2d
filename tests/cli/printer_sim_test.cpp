// lomvara-printer-sim's command line; the printer itself is tested through every suite that
// talks to it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_process.h"

namespace lomvara::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Starts the simulator and blocks until it ends, so every call here needs arguments or an output
// that make the program exit by itself: help, a refusal, or a result it cannot write.
Finished RunSim(const std::vector<std::string>& arguments,
                StandardOutput output = StandardOutput::Captured) {
    return CliProcess(arguments, output, LOMVARA_PRINTER_SIM_PATH).wait();
}

// Both spellings must behave alike, and the error stream must stay empty so that the help can be
// piped.
TEST(PrinterSimProgram, HelpGoesToStandardOutput) {
    for (const char* help : {"--help", "-h"}) {
        const Finished run = RunSim({help});
        EXPECT_EQ(run.status, 0) << help;
        EXPECT_THAT(run.out, StartsWith("Использование: lomvara-printer-sim")) << help;
        EXPECT_THAT(run.out, HasSubstr("--answer-at")) << help;
        EXPECT_EQ(run.err, "") << help;
    }
}

// Without the port's name on its output the printer is of no use: it stops at once.
TEST(PrinterSimProgram, FailsWhenItsOutputCannotBeWritten) {
    // Here the help text itself is what cannot be written. The status is 1, apart from the 2 that
    // a wrong command line gives.
    const Finished help = RunSim({"--help"}, StandardOutput::Full);
    EXPECT_EQ(help.status, 1);
    EXPECT_EQ(help.err, "Не удалось вывести результат: на диске нет свободного места.\n");

    // With no arguments nothing is refused, so the closed output alone has to end the run.
    const Finished printer = RunSim({}, StandardOutput::Closed);
    EXPECT_EQ(printer.status, 1);
    EXPECT_EQ(printer.err, "Не удалось вывести результат: стандартный вывод закрыт.\n");
}

TEST(PrinterSimProgram, AnswersOnlyAtSpeedsAPrinterCanHave) {
    const std::string accepted = "2400, 4800, 9600, 19200, 38400, 57600, 115200";
    // Each message is only the start of what is expected. Entries are judged one by one between
    // commas, so "9600,7" is refused for "7" alone, and an entry must be digits throughout:
    // "9600abc" is not read as 9600. An empty entry, as after the comma in "9600,", gets the other
    // message.
    const struct {
        const char* speeds;
        const char* message;
    } cases[] = {
        {"9601", "Скорость «9601» у принтера не бывает; возможны: "},
        {"9600,7", "Скорость «7» у принтера не бывает; возможны: "},
        {"9600abc", "Скорость «9600abc» у принтера не бывает; возможны: "},
        {"+9600", "Скорость «+9600» у принтера не бывает; возможны: "},
        {"9600,", "После --answer-at нужны скорости через запятую"},
        {"", "После --answer-at нужны скорости через запятую"},
    };
    for (const auto& c : cases) {
        const Finished run = RunSim({"--answer-at", c.speeds});
        EXPECT_EQ(run.status, 2) << c.speeds;
        EXPECT_THAT(run.err, StartsWith(c.message)) << c.speeds;
        EXPECT_EQ(run.out, "") << c.speeds;
    }
    // The table above stops before the list of speeds, so the list and its closing full stop are
    // checked once here.
    EXPECT_THAT(RunSim({"--answer-at", "9601"}).err, HasSubstr(accepted + "."));
    // The option as the last argument, with no value at all, is answered like an empty value.
    EXPECT_THAT(RunSim({"--answer-at"}).err, StartsWith("После --answer-at нужны скорости"));
    EXPECT_THAT(RunSim({"--loud"}).err, StartsWith("Неизвестный параметр «--loud»."));
}

TEST(PrinterSimProgram, DelaysAreMillisecondsUpToAMinute) {
    for (const char* option : {"--reply-delay", "--busy-for"}) {
        // -1 and 60001 lie just outside the range; 0.5 shows that fractions are refused, not
        // rounded.
        for (const char* value : {"-1", "60001", "0.5", "abc", ""}) {
            const Finished run = RunSim({option, value});
            EXPECT_EQ(run.status, 2) << option << " " << value;
            EXPECT_THAT(run.err, StartsWith(std::string("После ") + option +
                                            " нужно время в миллисекундах, от 0 до 60000."));
        }
        EXPECT_EQ(RunSim({option}).status, 2) << option << " without a value";
    }
}

}  // namespace
}  // namespace lomvara::test
