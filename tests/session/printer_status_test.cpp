// The printer's word on itself against the pseudo-terminal printer: every paper and cover state
// it can be put in, read back through a real port.

#include "session/printer_status.h"

#include <gtest/gtest.h>

#include "serial/serial_port.h"
#include "session/connection.h"
#include "sim/pty_printer.h"

namespace lomvara {
namespace {

// Generous: a starved machine may be slow to pass the answer on.
const LinkOptions kPatient{.readTimeout = std::chrono::milliseconds(2000)};

// Members are destroyed in reverse order, so the port goes before the pseudo-terminal printer it
// is connected to. Swapping the two would take the printer away under a port still open.
struct Printer {
    std::unique_ptr<sim::PtyPrinter> printer;
    std::unique_ptr<SerialPort> port;
};

// Paper and cover are set before the port is opened, so the first request already meets the wanted
// state. The checks are EXPECT because gtest's ASSERT macros can only return from a function that
// returns void.
Printer OpenPrinter(sim::PaperState paper, bool coverOpen) {
    auto printer = sim::PtyPrinter::create();
    EXPECT_TRUE(printer.ok());
    (*printer)->setPaper(paper);
    (*printer)->setCoverOpen(coverOpen);
    auto port = SerialPort::open((*printer)->path(), {}, kPatient);
    EXPECT_TRUE(port.ok());
    EXPECT_TRUE((*port)->applyLineSettings({9600, 8, Parity::None}).ok());
    return {std::move(*printer), std::move(*port)};
}

TEST(ProbeAnswerOnPty, TheByteIsKeptAndTold) {
    struct Case {
        sim::PaperState paper;
        // No value means the printer stays silent; the English text of that case is then never
        // compared.
        std::optional<std::uint8_t> byte;
        const char* english;
    };
    const Case cases[] = {
        {sim::PaperState::Ok, 0x00, "Connected. Printer's answer: 00"},
        {sim::PaperState::NearEnd, 0x03, "Connected. Printer's answer: 03 — paper near end (if the printer has that sensor)"},
        {sim::PaperState::Out, 0x0C, "Connected. Printer's answer: 0C — the paper sensor reports no paper"},
        {sim::PaperState::OutSilent, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // A new pseudo-terminal for each case: no byte of the previous case can be waiting to be
        // read.
        auto printer = OpenPrinter(c.paper, false);
        const auto heard = ListenToProbe(*printer.port);
        ASSERT_TRUE(heard.ok());
        EXPECT_EQ(heard->answerByte, c.byte);
        // Tests whether the optional holds a byte, not the byte itself: 0x00 from a printer with
        // paper counts as Answered, and only nullopt as Silent.
        EXPECT_EQ(heard->answer, c.byte ? ProbeAnswer::Answered : ProbeAnswer::Silent);
        if (c.byte) {
            EXPECT_EQ(Render(ConnectedAnswerStatus(*c.byte), Language::English), c.english);
        }
    }
    EXPECT_EQ(Render(ConnectedAnswerStatus(0x0C), Language::Russian),
              "Подключено. Ответ принтера: 0C — датчик сообщает, что бумаги нет");
    // The bits of 0x0C are also set in 0x9C, yet the text is the bare number: the words about
    // paper are not chosen by those bits alone.
    EXPECT_EQ(Render(ProbeAnswerMessage(0x9C), Language::English), "9C");
}

TEST(RealTimeStatusOnPty, EachStateReadsBackInBothLanguages) {
    struct Case {
        sim::PaperState paper;
        bool coverOpen;
        const char* english;
        const char* russian;
    };
    const Case cases[] = {
        {sim::PaperState::Ok, false,
         "The printer is online\nCover closed, no error, the paper sensors report no paper end",
         "Принтер на связи (online)\nКрышка закрыта, ошибок нет, датчики бумаги не сообщают о её конце"},
        {sim::PaperState::NearEnd, false, "The printer is online\nRoll near end",
         "Принтер на связи (online)\nРулон заканчивается"},
        {sim::PaperState::Out, false,
         "The printer is offline\nPrinting stopped by paper end\nRoll near end\nRoll end",
         "Принтер не на связи (offline)\nПечать остановлена: кончилась бумага\nРулон заканчивается\nРулон кончился"},
        // Out of paper and silent to the probe, it still answers the real-time requests.
        {sim::PaperState::OutSilent, true,
         "The printer is offline\nCover open\nPrinting stopped by paper end\nRoll near end\nRoll end",
         "Принтер не на связи (offline)\nКрышка открыта\nПечать остановлена: кончилась бумага\n"
         "Рулон заканчивается\nРулон кончился"},
    };
    for (const Case& c : cases) {
        auto printer = OpenPrinter(c.paper, c.coverOpen);
        // Two layers are checked in turn: ok() tells that the exchange itself did not fail,
        // has_value() that the answers made up a status.
        const auto status = ReadRealTimeStatus(*printer.port);
        ASSERT_TRUE(status.ok());
        ASSERT_TRUE(status->has_value());
        EXPECT_EQ(Render(RealTimeStatusMessage(*status), Language::English), c.english);
        EXPECT_EQ(Render(RealTimeStatusMessage(*status), Language::Russian), c.russian);
        // One request at a time, each whole.
        Bytes expected;
        // The expected bytes are every request's frame joined in the order of kRealTimeRequests,
        // so a request skipped, repeated, cut short or sent out of turn makes the comparison fail.
        for (const RealTimeRequest request : kRealTimeRequests) {
            const Bytes frame = RealTimeStatusFrame(request);
            expected.insert(expected.end(), frame.begin(), frame.end());
        }
        EXPECT_EQ(printer.printer->receivedBytes(), expected);
    }
}

TEST(RealTimeStatusOnPty, NoAnswerOrAByteOutsideThePatternIsNoStatus) {
    auto silent = OpenPrinter(sim::PaperState::Ok, false);
    silent.printer->answerNever();
    const auto nothing = ReadRealTimeStatus(*silent.port);
    ASSERT_TRUE(nothing.ok());
    // Silence is not an error: the result is ok and holds no status, and the message function
    // turns that empty status into a sentence of its own.
    EXPECT_FALSE(nothing->has_value());
    EXPECT_EQ(Render(RealTimeStatusMessage(*nothing), Language::English),
              "The printer did not answer the real-time status request");
    // Stopped at the first request: the others are never sent to a printer that does not answer.
    EXPECT_EQ(silent.printer->receivedBytes(), (Bytes{0x10, 0x04, 0x01}));

    // An echo of the request's last byte, or the probe's paper byte, is no real-time status.
    for (const std::uint8_t wrong : {0x04, 0x0C, 0x93}) {
        // A real-time status byte has bits 1 and 4 set and bits 0 and 7 clear. 0x04 and 0x0C lack
        // the set bits; 0x93 has them, but has bits 0 and 7 set as well.
        auto other = OpenPrinter(sim::PaperState::Ok, false);
        other.printer->answerRealTimeWith(wrong);
        const auto refused = ReadRealTimeStatus(*other.port);
        ASSERT_TRUE(refused.ok());
        // A wrong byte ends like silence, with an ok result and no status. The cast makes gtest
        // print the byte as a number rather than as a character.
        EXPECT_FALSE(refused->has_value()) << int{wrong};
    }
}

}  // namespace
}  // namespace lomvara
