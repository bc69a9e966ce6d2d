/*
 * Checks how exchanges with a serial port are logged and printed. The format tests build entries
 * by hand and compare the rendered text exactly, while two tests drive the log alone for trimming,
 * numbering and threads. The RecordedExchange fixture puts a recording opener and a recording
 * clock in front of fakes: a call passes through the decorator to the fake, an entry lands in the
 * log, and the test reads the log back. Time comes from one fake clock, so the stamps are exact. A
 * link has to be destroyed before its close entry can be expected.
 */
#include "trace/exchange_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "session/connection.h"
#include "trace/recording_link.h"
#include "session/settings_write.h"
#include "support/fake_link.h"

namespace lomvara {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;
using test::FakePortOpener;
using testing::ElementsAre;

// The hex column is as wide as sixteen bytes; the printable bytes follow it.
std::string Chunk(std::string hex, const std::string& readable) {
    // Sixteen two-digit bytes with fifteen blanks between them take 32 + 15 = 47 characters. A
    // shorter chunk is padded to that width, "41" by 45 blanks, so the bar stands in the same
    // column on each line.
    hex.resize(47, ' ');
    return hex + "  |" + readable + "|";
}

// Fills only the event, port, time and bytes; a test adds settings, duration or failure afterwards
// where the event prints them. The number is left alone because the log gives it on recording.
ExchangeEntry Entry(ExchangeEvent event, std::chrono::microseconds at,
                    std::vector<std::uint8_t> bytes = {}) {
    ExchangeEntry entry;
    entry.event = event;
    entry.port = "/dev/ttyUSB0";
    entry.sinceOpen = at;
    entry.bytes = std::move(bytes);
    return entry;
}

TEST(ExchangeLogFormat, EveryEventHasOneReadableLine) {
    ExchangeEntry open = Entry(ExchangeEvent::Open, 0us);
    open.settings = {9600, 8, Parity::None};
    ExchangeEntry set = Entry(ExchangeEvent::Settings, 120us);
    set.settings = {115200, 7, Parity::Even};
    // Copied before anything else is changed, so the carried settings are the only difference from
    // the plain case: 7-E-1 was asked, 8-N-1 is on the port, and the line has to name both.
    ExchangeEntry kept = set;
    kept.carried = LineSettings{115200, 8, Parity::None};
    ExchangeEntry refused = set;
    // A system error of 0 means there is no errno to print: this line ends at "failed: refused",
    // while the vanished entry with 5 goes on to "(errno 5)".
    refused.failure = ExchangeFailure{ErrorKind::InvalidInput, 0};
    // Times are held in microseconds and printed as milliseconds with three decimals,
    // right-aligned in ten columns: 2'500us becomes "2.500" after five blanks, and 1'234'567us
    // becomes "1234.567" after two.
    ExchangeEntry read = Entry(ExchangeEvent::Read, 2'500us, {0x41});
    read.duration = 1'250us;
    ExchangeEntry silent = Entry(ExchangeEvent::NoAnswer, 3'000us);
    silent.duration = 200'100us;
    ExchangeEntry vanished = Entry(ExchangeEvent::Write, 4'000us, {0x1B, 0x69});
    vanished.failure = ExchangeFailure{ErrorKind::Vanished, 5};
    ExchangeEntry busy = Entry(ExchangeEvent::OpenFailed, 0us);
    busy.failure = ExchangeFailure{ErrorKind::Busy, 16};
    ExchangeEntry wait = Entry(ExchangeEvent::Wait, 100'000us);
    wait.duration = 100ms;
    ExchangeEntry close = Entry(ExchangeEvent::Close, 1'234'567us);
    close.settings = {2400, 8, Parity::Odd};
    ExchangeEntry takenOver = open;
    takenOver.clearedAbandonedFlag = true;
    // A name typed with ESC, BEL or a line break can neither drive the terminal nor forge a line.
    ExchangeEntry lines = Entry(ExchangeEvent::Lines, 10us);
    // The two lines not named here are false and print as off. That differs from an entry with no
    // lines at all, which has to print "not reported by the port" and not four times off.
    lines.lines = HandshakeLines{.cts = true, .ri = true};
    ExchangeEntry oddName = Entry(ExchangeEvent::Discard, 0us);
    oddName.port = "/dev/tty\x1B[2J\a\n     9.000 ms  /dev/ttyS0  read\xC2\x9B";

    const std::pair<ExchangeEntry, std::string> cases[] = {
        {open, "     0.000 ms  /dev/ttyUSB0  open     9600 8-N-1"},
        {lines, "     0.010 ms  /dev/ttyUSB0  lines    CTS on  DSR off  DCD off  RI on"},
        {Entry(ExchangeEvent::Lines, 10us), "     0.010 ms  /dev/ttyUSB0  lines    not reported by the port"},
        {set, "     0.120 ms  /dev/ttyUSB0  set      115200 7-E-1"},
        {kept, "     0.120 ms  /dev/ttyUSB0  set      115200 7-E-1  the port carries 115200 8-N-1"},
        {refused, "     0.120 ms  /dev/ttyUSB0  set      115200 7-E-1  failed: refused"},
        {Entry(ExchangeEvent::Discard, 1'000us), "     1.000 ms  /dev/ttyUSB0  discard"},
        {Entry(ExchangeEvent::Write, 1'010us, {0x1B, 0x76}),
         "     1.010 ms  /dev/ttyUSB0  write    " + Chunk("1B 76", ".v")},
        {read, "     2.500 ms  /dev/ttyUSB0  read     " + Chunk("41", "A") + "  after 1.250 ms"},
        {silent, "     3.000 ms  /dev/ttyUSB0  timeout  no byte within 200.100 ms"},
        {vanished, "     4.000 ms  /dev/ttyUSB0  write    " + Chunk("1B 69", ".i") + "  failed: vanished (errno 5)"},
        {busy, "     0.000 ms  /dev/ttyUSB0  open     failed: busy (errno 16)"},
        {wait, "   100.000 ms  /dev/ttyUSB0  wait     100.000 ms"},
        {close, "  1234.567 ms  /dev/ttyUSB0  close    2400 8-O-1"},
        {takenOver, "     0.000 ms  /dev/ttyUSB0  open     9600 8-N-1  exclusive flag left by an ended program cleared"},
        {oddName, "     0.000 ms  /dev/tty\\x1B[2J\\x07\\x0A     9.000 ms  /dev/ttyS0  read\\u009B  discard"},
    };
    // ElementsAre with a single argument also demands that the entry gives exactly one line, so a
    // line break let through from the odd port name would fail here.
    for (const auto& [entry, line] : cases)
        EXPECT_THAT(FormatExchangeEntry(entry), ElementsAre(line));
}

TEST(ExchangeLogFormat, LongChunksTakeALinePerSixteenBytes) {
    std::vector<std::uint8_t> bytes;
    // Twenty bytes from 'a' to 't': the first line takes sixteen, up to 'p', and the second takes
    // the four left, 71 to 74. The second label is "write+16", the offset of its first byte, and
    // keeps the column width of "write".
    for (int i = 0; i < 20; ++i) bytes.push_back(static_cast<std::uint8_t>('a' + i));
    EXPECT_THAT(
        FormatExchangeEntry(Entry(ExchangeEvent::Write, 0us, bytes)),
        ElementsAre("     0.000 ms  /dev/ttyUSB0  write    61 62 63 64 65 66 67 68 69 6A 6B 6C "
                    "6D 6E 6F 70  |abcdefghijklmnop|",
                    "     0.000 ms  /dev/ttyUSB0  write+16 " + Chunk("71 72 73 74", "qrst")));
}

TEST(ExchangeLog, KeepsOnlyTheNewestEntriesAndHandsOutThoseNotYetSeen) {
    FakeClock clock;
    // Room for three entries: five are recorded as numbers 1 to 5, so 1 and 2 are pushed out and
    // 3, 4, 5 stay.
    ExchangeLog log(clock, 3);
    for (int i = 0; i < 5; ++i) log.record(Entry(ExchangeEvent::Discard, 0us), clock.now());

    std::vector<std::uint64_t> kept;
    for (const ExchangeEntry& entry : log.entriesAfter(0)) kept.push_back(entry.number);
    EXPECT_THAT(kept, ElementsAre(3, 4, 5));
    // The argument is the last number a reader has seen and is itself left out: after 4 only entry
    // 5 is new, and after 5 nothing is.
    EXPECT_EQ(log.entriesAfter(4).size(), 1u);
    EXPECT_TRUE(log.entriesAfter(5).empty());
    EXPECT_EQ(log.lastNumber(), 5u);

    // Clearing drops the entries but not the count. The next entry is 6, not 1, so a reader that
    // remembers 5 as its last number still gets what comes after the clearing.
    log.clear();
    EXPECT_TRUE(log.entriesAfter(0).empty());
    log.record(Entry(ExchangeEvent::Discard, 0us), clock.now());
    EXPECT_EQ(log.entriesAfter(5).front().number, 6u);
}

// The probe of a connect and a settings write, as the log shows them, through the decorators
// the window and lomvara-cli put in front of the port.
class RecordedExchange : public testing::Test {
protected:
    // Numbering starts at 1, so asking for what follows 0 gives everything the log still holds.
    std::vector<std::string> lines() const { return Lines(log.entriesAfter(0)); }

    static std::vector<std::string> Lines(const std::vector<ExchangeEntry>& entries) {
        std::vector<std::string> result;
        for (const ExchangeEntry& entry : entries)
            for (const std::string& line : FormatExchangeEntry(entry)) result.push_back(line);
        return result;
    }

    // The order of these members matters: the log is built from the clock, the opener from the
    // ports and the log, and the recording clock from the clock and the log. Each one must be
    // declared after those it takes.
    FakeClock clock;
    ExchangeLog log{clock};
    FakePortOpener ports;
    RecordingPortOpener opener{ports, log};
    RecordingClock waits{clock, log};
};

TEST_F(RecordedExchange, ConnectShowsTheProbeAndTheAnswer) {
    auto printer = ports.addPort("/dev/ttyUSB0");
    // The printer answers at 19200 only, while the port opens at 9600, so the read entry also
    // proves that the settings were applied before the probe was written.
    printer->answers = [](const LineSettings& settings) { return settings.baudRate == 19200; };
    printer->handshakeLines = HandshakeLines{.cts = true, .dsr = true};
    {
        // The link lives in this inner scope so that it is destroyed, and its close entry
        // recorded, before the lines are compared.
        auto link = OpenPortFromFields(opener, {"/dev/ttyUSB0", "19200", "8", "No"});
        ASSERT_TRUE(link.ok());
        EXPECT_EQ(ProbePrinter(**link).value(), ProbeAnswer::Answered);
        // The port itself got exactly the calls it gets without the log.
        EXPECT_EQ(printer->events.size(), 4u);
    }
    EXPECT_THAT(lines(),
                ElementsAre("     0.000 ms  /dev/ttyUSB0  open     9600 8-N-1",
                            "     0.000 ms  /dev/ttyUSB0  lines    CTS on  DSR on  DCD off  RI off",
                            "     0.000 ms  /dev/ttyUSB0  set      19200 8-N-1",
                            "     0.000 ms  /dev/ttyUSB0  discard",
                            "     0.000 ms  /dev/ttyUSB0  write    " + Chunk("1B 76", ".v"),
                            "     0.000 ms  /dev/ttyUSB0  read     " + Chunk("12", ".") + "  after 0.000 ms",
                            "     0.000 ms  /dev/ttyUSB0  close    19200 8-N-1"));
}

// A port that keeps its own framing (a pty keeps 8-N-1) is seen in the log at once, and its
// close names what it carried.
TEST_F(RecordedExchange, SettingsThePortDidNotTakeAreNamedBesideThoseAsked) {
    ports.addPort("/dev/pts/3")->keepsFraming = true;
    {
        auto link = OpenPortFromFields(opener, {"/dev/pts/3", "19200", "7", "Even"});
        ASSERT_TRUE(link.ok());
    }
    EXPECT_THAT(lines(), ::testing::Contains("     0.000 ms  /dev/pts/3  set      19200 7-E-1  the port carries 19200 8-N-1"));
    EXPECT_EQ(lines().back(), "     0.000 ms  /dev/pts/3  close    19200 8-N-1");
}

// Opens, and failed opens, carry the wall clock's stamp when the log has one; nothing else does.
TEST_F(RecordedExchange, EachOpenCarriesTheDateAndTimeOfDay) {
    // A fixed string in place of the real time lets the stamp be compared exactly.
    log.setWallClock([] { return std::string("2026-12-16 13:05:02 +03:00"); });
    ports.addPort("/dev/ttyUSB0");
    ports.addBrokenPort("/dev/ttyUSB1", test::FakeError(ErrorKind::Busy, "busy"));
    // The opened link is a temporary, destroyed at the end of this statement. That is why the
    // close of the first port stands in the log before the failed open of the second: open, lines,
    // close, failed open make the four entries.
    ASSERT_TRUE(opener.open("/dev/ttyUSB0").ok());
    ASSERT_FALSE(opener.open("/dev/ttyUSB1").ok());
    const std::vector<std::string> shown = lines();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "     0.000 ms  /dev/ttyUSB0  open     9600 8-N-1  2026-12-16 13:05:02 +03:00");
    EXPECT_EQ(shown[1], "     0.000 ms  /dev/ttyUSB0  lines    not reported by the port");
    EXPECT_EQ(shown[2], "     0.000 ms  /dev/ttyUSB0  close    9600 8-N-1");
    EXPECT_TRUE(shown[3].ends_with("  2026-12-16 13:05:02 +03:00")) << shown[2];
}

TEST_F(RecordedExchange, SettingsWriteShowsEveryFrameWithItsTime) {
    ports.addPort("/dev/ttyUSB0");
    auto link = opener.open("/dev/ttyUSB0");
    ASSERT_TRUE(link.ok());
    // The texts start out empty, and only the two set below lead to a frame, which gives the two
    // writes in the expected log.
    SettingTexts texts{};
    texts[static_cast<std::size_t>(PrinterSetting::BaudRate)] = "115200";
    texts[static_cast<std::size_t>(PrinterSetting::WidthPaper)] = "80";
    const auto plan = PlanSettingsWrite(texts);
    ASSERT_TRUE(plan.ok());
    // The recording clock is passed here, not the plain one, so the pauses become entries. A wait
    // is stamped with its start: the first stands at 0.000 and lasts 100 ms, and the drain after
    // it stands at 100.000. The port moves to 115200 only after the speed frame has been written,
    // waited for and drained, and the next frame goes out at the new speed.
    ASSERT_TRUE(ExecuteSettingsWrite(**link, waits, *plan).ok());

    EXPECT_THAT(lines(),
                ElementsAre("     0.000 ms  /dev/ttyUSB0  open     9600 8-N-1",
                            "     0.000 ms  /dev/ttyUSB0  lines    not reported by the port",
                            "     0.000 ms  /dev/ttyUSB0  write    " + Chunk("1B 26 50 01 0B", ".&P.."),
                            "     0.000 ms  /dev/ttyUSB0  wait     100.000 ms",
                            "   100.000 ms  /dev/ttyUSB0  drain    0.000 ms",
                            "   100.000 ms  /dev/ttyUSB0  set      115200 8-N-1",
                            "   100.000 ms  /dev/ttyUSB0  wait     100.000 ms",
                            "   200.000 ms  /dev/ttyUSB0  write    " + Chunk("1B 26 50 35 50", ".&P5P")));
}

TEST_F(RecordedExchange, FailuresAreRecordedAndPassedOnUnchanged) {
    ports.addBrokenPort("/dev/ttyS0", test::FakeError(ErrorKind::Busy, "занят", 16));
    auto refused = opener.open("/dev/ttyS0");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::Busy);

    auto printer = ports.addPort("/dev/ttyUSB0");
    // The count starts at 0, so the very first write on this port fails.
    printer->failWriteAt = 0;
    auto link = opener.open("/dev/ttyUSB0");
    ASSERT_TRUE(link.ok());
    const Status written = (*link)->write(FullCutFrame());
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, ErrorKind::Vanished);

    const auto entries = log.entriesAfter(0);
    // The failed open gives one entry; the second port gives its open, its lines and the failed
    // write. The link is still alive here, so no close has been added.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].event, ExchangeEvent::OpenFailed);
    EXPECT_EQ(entries[0].failure->kind, ErrorKind::Busy);
    EXPECT_EQ(entries[0].failure->systemError, 16);
    EXPECT_EQ(entries[3].failure->kind, ErrorKind::Vanished);
}

// A search's port opens and is claimed on its own worker: a claim refused is logged as the
// refused open it is, after the open, and passed on unchanged.
TEST_F(RecordedExchange, AClaimRefusedIsLoggedAsTheOpenRefused) {
    ports.addPort("/dev/ttyS0")->claimRefusal = test::FakeError(ErrorKind::Busy, "занят программой cashdesk", 16);
    {
        // With the check put off until the claim, the open itself succeeds even though the port is
        // held, and the refusal comes only from claim().
        auto link = opener.openLink("/dev/ttyS0", {kReadTimeout, {}, HolderCheck::AtClaim});
        ASSERT_TRUE(link.ok());
        const Status claimed = (*link)->claim();
        ASSERT_FALSE(claimed.ok());
        EXPECT_EQ(claimed.error().text(), "занят программой cashdesk");
    }
    const auto entries = log.entriesAfter(0);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].event, ExchangeEvent::Open);
    EXPECT_EQ(entries[2].event, ExchangeEvent::OpenFailed);
    EXPECT_EQ(entries[2].failure->systemError, 16);
    // A refused claim does not end the link: it is closed on leaving the scope above, and that
    // close is logged last.
    EXPECT_EQ(entries[3].event, ExchangeEvent::Close);
}

// Ports of a parallel search: each line is timed from its own port's open, and a wait is
// counted to the port opened last.
TEST_F(RecordedExchange, EachPortCountsTimeFromItsOwnOpen) {
    ports.addPort("/dev/ttyS0");
    ports.addPort("/dev/ttyS1");
    auto first = opener.open("/dev/ttyS0");
    // Sleeping on the plain clock moves the time on without an entry. The first port opens at 0
    // and the second at 50 ms, so at 80 ms the discards are stamped 80'000 on the first and 30'000
    // on the second.
    clock.sleepFor(50ms);
    auto second = opener.open("/dev/ttyS1");
    clock.sleepFor(30ms);
    ASSERT_TRUE((*first)->discardInput().ok());
    ASSERT_TRUE((*second)->discardInput().ok());
    // This pause goes through the recording clock and is logged with its starting time, so the
    // entry reads 30'000 and not 35'000.
    waits.sleepFor(5ms);

    // After each port's open and its lines.
    std::vector<std::pair<std::string, long long>> seen;
    // Two opens with one lines entry each make the first four numbers, which are skipped here.
    for (const ExchangeEntry& entry : log.entriesAfter(4))
        seen.emplace_back(entry.port, static_cast<long long>(entry.sinceOpen.count()));
    EXPECT_THAT(seen, ElementsAre(std::pair<std::string, long long>{"/dev/ttyS0", 80'000},
                                  std::pair<std::string, long long>{"/dev/ttyS1", 30'000},
                                  std::pair<std::string, long long>{"/dev/ttyS1", 30'000}));
}

TEST(ExchangeLog, RecordsFromManyThreadsWithoutLosingOrRenumbering) {
    FakeClock clock;
    ExchangeLog log(clock);
    // The vector has no lock of its own, so the test rests on the log calling its listener for one
    // entry at a time, in the order of the numbers.
    std::vector<std::uint64_t> heard;
    log.setListener([&](const ExchangeEntry& entry) { heard.push_back(entry.number); });
    {
        // A jthread joins when it is destroyed, so leaving this scope waits for all four writers
        // before the log is read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 1000; ++i) log.record(Entry(ExchangeEvent::Discard, 0us), clock.now());
            });
    }
    const auto entries = log.entriesAfter(0);
    // Four threads with 1000 records each give 4000 entries, all of which the default capacity has
    // to hold. Number i + 1 at index i then shows that none was lost, doubled or put out of order.
    ASSERT_EQ(entries.size(), 4000u);
    ASSERT_EQ(heard.size(), 4000u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].number, i + 1);
        EXPECT_EQ(heard[i], i + 1);
    }
}

}  // namespace
}  // namespace lomvara
